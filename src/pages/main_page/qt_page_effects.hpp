// The page's effects in the running app: Qt message boxes, the desktop's URI launcher, process
// start, device workers on detached threads, and the fault path.
// Threads: GUI thread only.
#pragma once

#include <filesystem>

#include "pages/main_page/page_effects.hpp"

namespace brightpass {

class QtPageEffects final : public PageEffects {
 public:
  explicit QtPageEffects(std::filesystem::path executable) : executable_(std::move(executable)) {}

  void show_error(std::string_view text) override;
  void show_notice(std::string_view title, std::string_view text) override;
  bool ask_question(std::string_view title, std::string_view text) override;
  std::expected<LaunchOutcome, std::string> launch_uri(const std::string& uri) override;
  std::expected<void, std::string> start_new_instance() override;
  void start_upload(UploadRequest request) override;
  void report_fault(std::string message, std::source_location location) override;

 private:
  std::filesystem::path executable_;
};

}  // namespace brightpass
