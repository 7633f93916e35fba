// The page's effects in the running app: the system's message boxes owned by no window (a box that
// cannot be shown is a fault of the page, reported as report_fault reports), the desktop's URI
// launcher, the restart of the executable recorded at start-up, device workers on detached
// threads, and the fault path (reported, then the app keeps running).
// Threads: GUI thread only.
#pragma once

#include <filesystem>

#include "functions/leonardo/write_turns.hpp"
#include "pages/main_page/page_effects.hpp"

namespace brightpass {

class QtPageEffects final : public PageEffects {
 public:
  // `executable`: the path of the running executable as found at start-up, empty if it was not.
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
  // Taken here, where Saves are accepted one at a time, so that workers write in that order.
  WriteTurns write_turns_;
};

}  // namespace brightpass
