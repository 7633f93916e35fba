/*
 * Answers at compile time: WindowsX64 where either x64 macro is defined, otherwise nothing.
 */
#include "platform/executable_format.hpp"

namespace brightpass {

std::optional<ExecutableFormat> own_executable_format() {
#if defined(__x86_64__) || defined(_M_X64)
  return ExecutableFormat::WindowsX64;
#else
  return std::nullopt;
#endif
}

}  // namespace brightpass
