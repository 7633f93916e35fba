#include "platform/download_file.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/windows_error_text.hpp"

namespace brightpass {

namespace {

std::string errno_text(int code) { return std::generic_category().message(code); }

// What Linux says when O_NOFOLLOW meets a link (the C runtime here has no text for ELOOP).
constexpr std::string_view LINK_REFUSED = "Too many levels of symbolic links";

HANDLE as_handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

std::expected<DownloadFile, std::string> DownloadFile::create(const std::filesystem::path& path) {
  // As on Linux, never through a link (a symbolic link or junction is opened itself, then
  // refused), and nothing but a regular file, which is emptied only once it is known to be one.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return std::unexpected(errno_text(EISDIR));
    }
    return std::unexpected(windows_error_text(error));
  }
  DownloadFile opened(reinterpret_cast<std::intptr_t>(file));
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof info)) {
    return std::unexpected(windows_error_text(GetLastError()));
  }
  if (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return std::unexpected(std::string(LINK_REFUSED));
  if ((info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) || GetFileType(file) != FILE_TYPE_DISK) {
    return std::unexpected(std::string(NOT_A_REGULAR_FILE));
  }
  if (!SetEndOfFile(file)) return std::unexpected(windows_error_text(GetLastError()));
  return opened;
}

DownloadFile::DownloadFile(DownloadFile&& other) noexcept : handle_(std::exchange(other.handle_, CLOSED)) {}

DownloadFile::~DownloadFile() { (void)close(); }

std::expected<void, std::string> DownloadFile::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(as_handle(handle_), bytes.data(), chunk, &written, nullptr)) {
      return std::unexpected(windows_error_text(GetLastError()));
    }
    if (written == 0) return std::unexpected(errno_text(EIO));
    bytes.remove_prefix(written);
  }
  return {};
}

std::expected<void, std::string> DownloadFile::close() {
  if (handle_ == CLOSED) return {};
  if (!CloseHandle(as_handle(std::exchange(handle_, CLOSED)))) return std::unexpected(windows_error_text(GetLastError()));
  return {};
}

}  // namespace brightpass
