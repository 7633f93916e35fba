#include "platform/executable_format.hpp"

namespace brightpass {

std::optional<ExecutableFormat> own_executable_format() {
#if defined(__linux__) && defined(__x86_64__) && defined(__LP64__)
  return ExecutableFormat::LinuxX64;
#else
  return std::nullopt;  // another processor, or x32: no update is made for it
#endif
}

}  // namespace brightpass
