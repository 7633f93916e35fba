#include "functions/self_updater/update_installer.hpp"

#include <cerrno>
#include <system_error>
#include <utility>

#include "functions/self_updater/update_package.hpp"
#include "functions/self_updater/update_service.hpp"
#include "platform/download_file.hpp"
#include "platform/error_code_text.hpp"
#include "platform/http.hpp"
#include "platform/replace_executable.hpp"

namespace brightpass {

namespace {

std::string errno_text(int code) { return std::generic_category().message(code); }

WorkerNews download_failed(std::string_view description) {
  return StatusNote{std::string(DOWNLOAD_FAILED_PREFIX) + std::string(description)};
}

WorkerNews update_failed(std::string_view description) {
  return StatusNote{std::string(UPDATE_FAILED_PREFIX) + std::string(description)};
}

}  // namespace

WorkerNews run_update_installation(const UpdateInstallation& installation) {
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
  if (auto fits = check_update_executable(build->executable, installation.own_format); !fits) {
    return update_failed(update_package_refusal_text(fits.error()));
  }

  // 9
  if (!installation.executable) return update_failed("Failed to update app: " + installation.executable.error());
  if (auto replaced = replace_executable(*installation.executable, build->executable); !replaced) {
    return update_failed("Failed to update app: " + replaced.error());
  }

  // 10
  if (!std::filesystem::remove(installation.download_file, error) || error) {
    return update_failed("Failed to delete old file: " + (error ? error_code_text(error) : errno_text(ENOENT)));
  }

  // 11
  return UpdateInstalled{std::string(UPDATE_COMPLETE)};
}

void install_update(const UpdateInstallation& installation, StatusSender sender) {
  (void)sender.send(run_update_installation(installation));
}

}  // namespace brightpass
