#include "main/update_installer.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "functions/self_updater/update_package.hpp"
#include "functions/self_updater/update_service.hpp"
#include "platform/http.hpp"
#include "platform/replace_executable.hpp"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brightpass {

namespace {

std::string errno_text(int code) { return std::generic_category().message(code); }

// The download's name is taken by something other than a regular file (a FIFO, a device, a
// socket).
constexpr std::string_view NOT_A_REGULAR_FILE = "Not a regular file";

#ifdef _WIN32
std::string windows_text(DWORD code) {
  std::string text = std::system_category().message(static_cast<int>(code));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) text.pop_back();
  return text;
}

// What Linux says when O_NOFOLLOW meets a link (the C runtime here has no text for ELOOP).
constexpr std::string_view LINK_REFUSED = "Too many levels of symbolic links";
#endif

// The download file, created or emptied on opening. Errors are the system's descriptions.
class DownloadFile {
 public:
  static std::expected<DownloadFile, std::string> create(const std::filesystem::path& path) {
#ifdef _WIN32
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
      return std::unexpected(windows_text(error));
    }
    DownloadFile opened(file);
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof info)) {
      return std::unexpected(windows_text(GetLastError()));
    }
    if (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return std::unexpected(std::string(LINK_REFUSED));
    if ((info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) || GetFileType(file) != FILE_TYPE_DISK) {
      return std::unexpected(std::string(NOT_A_REGULAR_FILE));
    }
    if (!SetEndOfFile(file)) return std::unexpected(windows_text(GetLastError()));
    return opened;
#else
    // Something other than a regular file at the name is refused before it is opened: opening a
    // FIFO for writing waits for a reader (for ever), and opening a device may itself act on it.
    struct stat found {};
    if (::lstat(path.c_str(), &found) == 0 && !S_ISREG(found.st_mode) && !S_ISDIR(found.st_mode) &&
        !S_ISLNK(found.st_mode)) {
      return std::unexpected(std::string(NOT_A_REGULAR_FILE));
    }
    // Not through a symbolic link: whoever can write to the working directory must not be able
    // to point the download at another file of the user's and have it overwritten. Without
    // blocking and without emptying it, until what was opened is known to be a regular file:
    // something may have taken the name since the look above.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) return std::unexpected(errno == ENXIO ? std::string(NOT_A_REGULAR_FILE) : errno_text(errno));
    DownloadFile opened(fd);
    if (::fstat(fd, &found) != 0) return std::unexpected(errno_text(errno));
    if (!S_ISREG(found.st_mode)) return std::unexpected(std::string(NOT_A_REGULAR_FILE));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return std::unexpected(errno_text(errno));
    if (::ftruncate(fd, 0) != 0) return std::unexpected(errno_text(errno));
    return opened;
#endif
  }

  DownloadFile(DownloadFile&& other) noexcept : handle_(std::exchange(other.handle_, CLOSED)) {}
  DownloadFile& operator=(DownloadFile&&) = delete;
  ~DownloadFile() { (void)close(); }

  std::expected<void, std::string> write_all(std::string_view bytes) {
#ifdef _WIN32
    while (!bytes.empty()) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      DWORD written = 0;
      if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr)) return std::unexpected(windows_text(GetLastError()));
      if (written == 0) return std::unexpected(errno_text(EIO));
      bytes.remove_prefix(written);
    }
#else
    while (!bytes.empty()) {
      const ssize_t written = ::write(handle_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return std::unexpected(errno_text(written < 0 ? errno : EIO));
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
#endif
    return {};
  }

  // Buffered bytes may fail only here, so closing is part of writing.
  std::expected<void, std::string> close() {
    if (handle_ == CLOSED) return {};
#ifdef _WIN32
    if (!CloseHandle(std::exchange(handle_, CLOSED))) return std::unexpected(windows_text(GetLastError()));
#else
    if (::close(std::exchange(handle_, CLOSED)) != 0) return std::unexpected(errno_text(errno));
#endif
    return {};
  }

 private:
#ifdef _WIN32
  using Handle = HANDLE;
  static inline const Handle CLOSED = INVALID_HANDLE_VALUE;
#else
  using Handle = int;
  static constexpr Handle CLOSED = -1;
#endif
  explicit DownloadFile(Handle handle) : handle_(handle) {}
  Handle handle_;
};

std::string download_failed(std::string_view description) {
  return std::string(DOWNLOAD_FAILED_PREFIX) + std::string(description);
}

std::string update_failed(std::string_view description) {
  return std::string(UPDATE_FAILED_PREFIX) + std::string(description);
}

}  // namespace

std::string run_update_installation(const UpdateInstallation& installation) {
  // 1, 2: the request. The HTTP helper reads the body together with the reply, so a body that
  // cannot be read is known here but reported in its place, after the file is created (4).
  auto reply = http_request({.url = update_download_url(installation.base_url),
                             .timeout = installation.timeout,
                             .max_body_bytes = installation.max_download_bytes});
  if (!reply && reply.error().kind == HttpFailure::NoReply) return download_failed(reply.error().message);
  // A failed body still had its status: without success, nothing is written.
  const long status = reply ? reply->status : reply.error().status;
  if (status < 200 || status > 299) return download_failed("HTTP status " + std::to_string(status));

  // 3
  auto file = DownloadFile::create(installation.download_file);
  if (!file) return download_failed(file.error());
  // 4
  if (!reply) return download_failed("Failed to get bytes");
  const std::string body = std::move(reply->body);
  // 5, 6
  if (auto written = file->write_all(body); !written) return download_failed("Failed to copy file: " + written.error());
  if (auto closed = file->close(); !closed) return download_failed("Failed to copy file: " + closed.error());

  // 7
  std::error_code error;
  (void)std::filesystem::file_size(installation.download_file, error);
  if (error) return update_failed("File does not exist");

  // 8: the bytes in memory are the ones checked and the ones installed.
  const auto build = verify_update_package(body, installation.public_key, installation.own_version);
  if (!build) return update_failed(update_package_refusal_text(build.error()));

  // 9
  if (!installation.executable) return update_failed("Failed to update app: " + installation.executable.error());
  if (auto replaced = replace_executable(*installation.executable, build->executable); !replaced) {
    return update_failed("Failed to update app: " + replaced.error());
  }

  // 10
  if (!std::filesystem::remove(installation.download_file, error) || error) {
    return update_failed("Failed to delete old file: " + (error ? error.message() : errno_text(ENOENT)));
  }

  // 11
  return std::string(UPDATE_COMPLETE);
}

void install_update(const UpdateInstallation& installation, StatusSender sender) {
  const std::string text = run_update_installation(installation);
  (void)sender.send(text);
}

}  // namespace brightpass
