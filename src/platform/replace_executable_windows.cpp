#include "platform/replace_executable.hpp"

#include <algorithm>
#include <system_error>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/process_end.hpp"
#include "platform/windows_error_text.hpp"

namespace brightpass {

namespace {

std::unexpected<std::string> system_error_text(DWORD code) { return std::unexpected(windows_error_text(code)); }

// The texts the Linux build gives for the same cases.
std::unexpected<std::string> posix_text(std::errc code) {
  return std::unexpected(std::make_error_code(code).message());
}

std::expected<void, std::string> write_new_file(const std::filesystem::path& file, std::string_view bytes) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return system_error_text(GetLastError());
  DWORD error = 0;
  while (!bytes.empty() && error == 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) {
      error = GetLastError();
      if (error == 0) error = ERROR_WRITE_FAULT;
      break;
    }
    bytes.remove_prefix(written);
  }
  if (error == 0 && !FlushFileBuffers(handle)) error = GetLastError();
  if (!CloseHandle(handle) && error == 0) error = GetLastError();
  if (error != 0) {
    DeleteFileW(file.c_str());
    return system_error_text(error);
  }
  return {};
}

}  // namespace

std::expected<void, std::string> replace_executable(const std::filesystem::path& executable,
                                                    std::string_view new_executable,
                                                    const std::function<void()>& between_moves) {
  // MoveFileExW moves a directory as readily as a file: whatever stands at the path must be a
  // file, as the rename over it on Linux requires.
  const DWORD attributes = GetFileAttributesW(executable.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return posix_text(std::errc::no_such_file_or_directory);
    return system_error_text(error);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return posix_text(std::errc::is_a_directory);

  std::filesystem::path incoming = executable;
  incoming += L".new";
  if (auto written = write_new_file(incoming, new_executable); !written) return written;

  // From the first move until the second one or its undoing, no file stands at the executable's
  // path: closing the window then must not end the process before the swap is whole.
  const ProcessEndHold hold;

  // The old build of an earlier update may still lie aside, or still run (then it cannot be
  // deleted and a further name is taken).
  std::filesystem::path aside;
  DWORD error = 0;
  for (int attempt = 0; attempt < 10; ++attempt) {
    aside = executable;
    aside += attempt == 0 ? std::wstring(L".old") : L".old" + std::to_wstring(attempt);
    DeleteFileW(aside.c_str());
    if (MoveFileExW(executable.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
      error = 0;
      break;
    }
    error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) break;
  }
  if (error != 0) {
    DeleteFileW(incoming.c_str());
    return system_error_text(error);
  }

  if (between_moves) between_moves();
  if (!MoveFileExW(incoming.c_str(), executable.c_str(), MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
    MoveFileExW(aside.c_str(), executable.c_str(), MOVEFILE_WRITE_THROUGH);
    DeleteFileW(incoming.c_str());
    return system_error_text(error);
  }
  // Refused while this process runs from it; the next update removes it then.
  DeleteFileW(aside.c_str());
  return {};
}

}  // namespace brightpass
