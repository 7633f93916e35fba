#include "platform/file_bytes.hpp"

#include <cstdio>
#include <memory>

namespace brightpass {

namespace {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::optional<std::string> read_file_bytes(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::unique_ptr<std::FILE, CloseFile> file(_wfopen(path.c_str(), L"rb"));
#else
  const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rb"));
#endif
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) bytes.append(buffer, got);
  // A folder opens on Linux and fails at the first read.
  if (std::ferror(file.get())) return std::nullopt;
  return bytes;
}

}  // namespace brightpass
