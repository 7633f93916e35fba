#include "platform/replace_executable.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace brightpass {

namespace {

std::unexpected<std::string> system_error_text(int code) {
  return std::unexpected(std::system_category().message(code));
}

}  // namespace

std::expected<void, std::string> replace_executable(const std::filesystem::path& executable,
                                                    std::string_view new_executable,
                                                    const std::function<void()>&) {
  // The file itself is replaced, not a symbolic link that leads to it.
  std::error_code error;
  const std::filesystem::path target = std::filesystem::canonical(executable, error);
  if (error) return std::unexpected(error.message());
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) return system_error_text(errno);

  std::string incoming = (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
  int fd = ::mkostemp(incoming.data(), O_CLOEXEC);
  if (fd < 0) return system_error_text(errno);
  const auto fail = [&](int code) {
    if (fd >= 0) ::close(fd);
    ::unlink(incoming.c_str());
    return system_error_text(code);
  };

  // Only the permission bits: set-user-ID and the like do not carry over to a downloaded file.
  if (::fchmod(fd, info.st_mode & 0777) != 0) return fail(errno);
  while (!new_executable.empty()) {
    const ssize_t written = ::write(fd, new_executable.data(), new_executable.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return fail(written < 0 ? errno : EIO);
    new_executable.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(fd) != 0) return fail(errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  if (::rename(incoming.c_str(), target.c_str()) != 0) return fail(errno);

  // Makes the rename itself survive a power cut; the replacement has happened either way.
  const int directory = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return {};
}

}  // namespace brightpass
