/*
 * Asks the system for the running program's path: the module file name on Windows, the target of
 * the /proc/self/exe link elsewhere.
 */
#include "platform/current_executable.hpp"

#include <system_error>

#ifdef _WIN32
#include "platform/windows_error_text.hpp"
#endif

namespace brightpass {

std::expected<std::filesystem::path, std::string> current_executable_path() {
#ifdef _WIN32
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::unexpected(windows_error_text(GetLastError()));
    // A length equal to the buffer's size means a cut path, so the buffer doubles, from 260 to 520
    // characters at first.
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
#else
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected(error.message());
  return path;
#endif
}

}  // namespace brightpass
