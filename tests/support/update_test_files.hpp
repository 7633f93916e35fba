// Shared by the update tests: whole-file reads and writes, running a program for its output,
// builds to install, and a stand-in update service that serves a version and a package.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

#include "child_process.hpp"
#include "local_http_server.hpp"
#include "stand_in_build.hpp"
#include "temp_dir.hpp"
#include "test_platform.hpp"

namespace brightpass::testing {

inline void write_file(const std::filesystem::path& file, std::string_view bytes, unsigned mode = 0644) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (POSIX_FILE_MODES) std::filesystem::permissions(file, std::filesystem::perms(mode));
}

inline std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline unsigned mode_of(const std::filesystem::path& file) {
  return static_cast<unsigned>(std::filesystem::status(file).permissions() & std::filesystem::perms::mask);
}

// A build for the tests to install: prints its version when run.
inline std::string build_printing(std::string_view version) { return stand_in_build(version); }

// The update service on 127.0.0.1: the current version and the package, as set at any time.
class UpdateService {
  // Declared before the server, so the server stops before the data its handlers read goes.
  std::mutex mutex_;
  std::string version_ = "1.4.5";
  std::string package_;
  int status_ = 200;
  bool endless_ = false;

 public:
  std::atomic<int> version_requests = 0;
  std::atomic<int> downloads = 0;
  LocalHttpServer http;

  UpdateService() {
    http.server.Get("/brightpassapp/currentversion", [this](const httplib::Request&, httplib::Response& res) {
      ++version_requests;
      std::lock_guard lock(mutex_);
      res.set_content(version_, "text/plain");
    });
    http.server.Get("/brightpassapp", [this](const httplib::Request&, httplib::Response& res) {
      ++downloads;
      std::lock_guard lock(mutex_);
      res.status = status_;
      if (endless_) {
        res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
          const std::string chunk(64 * 1024, 'x');
          return sink.write(chunk.data(), chunk.size());
        });
      } else {
        res.set_content(package_, "application/octet-stream");
      }
    });
  }

  void serve_version(std::string version) {
    std::lock_guard lock(mutex_);
    version_ = std::move(version);
  }
  void serve_package(std::string package, int status = 200) {
    std::lock_guard lock(mutex_);
    package_ = std::move(package);
    status_ = status;
    endless_ = false;
  }
  void serve_endless_package() {
    std::lock_guard lock(mutex_);
    endless_ = true;
  }
  std::string package() {
    std::lock_guard lock(mutex_);
    return package_;
  }
  std::string base_url() const { return http.base_url(); }
};

}  // namespace brightpass::testing
