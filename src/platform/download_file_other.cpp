#include "platform/download_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace brightpass {

namespace {

std::string errno_text(int code) { return std::generic_category().message(code); }

}  // namespace

std::expected<DownloadFile, std::string> DownloadFile::create(const std::filesystem::path& path) {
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
}

DownloadFile::DownloadFile(DownloadFile&& other) noexcept : handle_(std::exchange(other.handle_, CLOSED)) {}

DownloadFile::~DownloadFile() { (void)close(); }

std::expected<void, std::string> DownloadFile::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return std::unexpected(errno_text(written < 0 ? errno : EIO));
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::expected<void, std::string> DownloadFile::close() {
  if (handle_ == CLOSED) return {};
  if (::close(static_cast<int>(std::exchange(handle_, CLOSED))) != 0) return std::unexpected(errno_text(errno));
  return {};
}

}  // namespace brightpass
