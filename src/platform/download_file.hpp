// A file that a download is written to: created or emptied on opening, never through a link,
// and only ever a regular file. Errors are the system's descriptions.
// Threads: one thread at a time per file.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace brightpass {

// The download's name is taken by something other than a regular file (a FIFO, a device, a
// socket).
inline constexpr std::string_view NOT_A_REGULAR_FILE = "Not a regular file";

class DownloadFile {
 public:
  static std::expected<DownloadFile, std::string> create(const std::filesystem::path& path);

  DownloadFile(DownloadFile&& other) noexcept;
  DownloadFile& operator=(DownloadFile&&) = delete;
  ~DownloadFile();

  std::expected<void, std::string> write_all(std::string_view bytes);
  // Buffered bytes may fail only here, so closing is part of writing.
  std::expected<void, std::string> close();

 private:
  // The system's handle: a file descriptor, or a Windows HANDLE; -1 is "none" on both.
  using Handle = std::intptr_t;
  static constexpr Handle CLOSED = -1;
  explicit DownloadFile(Handle handle) : handle_(handle) {}
  Handle handle_;
};

}  // namespace brightpass
