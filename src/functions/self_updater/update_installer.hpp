// The update installation: downloads the maker's package, checks that it is a signed build
// newer than this one and a program of this system and processor, puts its executable in place
// of the running one, deletes the download and reports the outcome as exactly one piece of news.
// Threads: install_update runs on its own detached thread (started at start-up once the user
// has accepted the offer); it shares nothing but its StatusSender. run_update_installation may
// run on any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/app_version.hpp"
#include "base/status_channel.hpp"
#include "base/worker_news.hpp"
#include "platform/executable_format.hpp"

namespace brightpass {

// Relative: the download lands in the process's current working directory.
inline constexpr std::string_view UPDATE_DOWNLOAD_FILE_NAME = "brightpass_desktop_app.update";
// Far above any build of the app; a service that sends more is not sending a build, and its
// bytes must not exhaust memory.
inline constexpr std::size_t MAX_UPDATE_DOWNLOAD_BYTES = std::size_t{256} * 1024 * 1024;

inline constexpr std::string_view DOWNLOAD_FAILED_PREFIX = "Failed to download update: ";
inline constexpr std::string_view UPDATE_FAILED_PREFIX = "Failed to update app: ";
// The text of UpdateInstalled.
inline constexpr std::string_view UPDATE_COMPLETE = "Update complete";

// Everything the installation reads, so that nothing comes from globals.
struct UpdateInstallation {
  std::string base_url;  // update_base_url
  // The file to replace: the running executable, or why its path is unknown.
  std::expected<std::filesystem::path, std::string> executable;
  std::optional<std::string> public_key;  // update_public_key, base64
  std::string own_version = std::string(APP_VERSION);
  std::optional<ExecutableFormat> own_format = own_executable_format();  // what the update must be
  std::filesystem::path download_file = std::filesystem::path(UPDATE_DOWNLOAD_FILE_NAME);
  std::chrono::milliseconds timeout = std::chrono::seconds(30);
  std::size_t max_download_bytes = MAX_UPDATE_DOWNLOAD_BYTES;
};

// Runs the whole installation on the calling thread and returns its one piece of news:
// UpdateInstalled (UPDATE_COMPLETE), or a StatusNote starting with DOWNLOAD_FAILED_PREFIX or
// UPDATE_FAILED_PREFIX.
//
// What is installed is the executable part of the very bytes whose signature was verified, kept
// in memory from the download to the replacement. The download file only records the download:
// it is never read back, so nothing that touches it between the check and the replacement can
// change what gets installed.
WorkerNews run_update_installation(const UpdateInstallation& installation);

// run_update_installation, then sends its news on `sender` and drops the sender. News the
// channel no longer takes (the app is ending) is dropped.
void install_update(const UpdateInstallation& installation, StatusSender sender);

}  // namespace brightpass
