/*
 * Creates the POSIX form of the file, writes the bytes in full and syncs them before reporting
 * success.
 */
#include "owner_only_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace brightpass {

std::expected<void, std::string> create_owner_only_file(const std::filesystem::path& path, std::string_view bytes) {
  const auto text = [](int code) { return std::unexpected(std::generic_category().message(code)); };
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return text(errno);
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // The code is saved before close and unlink can change errno; a write of zero bytes sets
      // none, so EIO stands in.
      const int error = written < 0 ? errno : EIO;
      ::close(fd);
      ::unlink(path.c_str());
      return text(error);
    }
    // A short write continues from where it stopped: 10 bytes written of 25 leave 15.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return text(error);
  }
  if (::close(fd) != 0) return text(errno);
  return {};
}

}  // namespace brightpass
