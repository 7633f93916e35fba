// Everything the page's update handler does outside its own state goes through this interface:
// message boxes, the URI launcher, the restart, starting a device worker and reporting a fault.
// The app passes the real ones (Qt, threads); tests pass recording fakes.
// Threads: GUI thread only.
#pragma once

#include <expected>
#include <source_location>
#include <string>
#include <string_view>

#include "functions/leonardo/upload_request.hpp"

namespace brightpass {

enum class LaunchOutcome { Launched, NothingLaunched };

class PageEffects {
 public:
  virtual ~PageEffects() = default;

  // Error box: title "Error", error icon, OK. Returns when closed.
  virtual void show_error(std::string_view text) = 0;
  // Notice box: information icon, OK. Returns when closed.
  virtual void show_notice(std::string_view title, std::string_view text) = 0;
  // Question box: information icon, Yes and No. True for Yes.
  virtual bool ask_question(std::string_view title, std::string_view text) = 0;
  // Opens the URI with the user's default handler and returns once the launch has completed;
  // the error is the launcher's description of its failure.
  virtual std::expected<LaunchOutcome, std::string> launch_uri(const std::string& uri) = 0;
  // Starts a new process of the executable recorded at start-up, with no arguments, not waited
  // for. The error is the failed step's text, plus ": " and the cause where there is one.
  virtual std::expected<void, std::string> start_new_instance() = 0;
  // Runs one upload attempt with `request` on a new detached thread; returns at once.
  virtual void start_upload(UploadRequest request) = 0;
  // A fatal fault of the page: reported like any fault, but the app keeps running.
  virtual void report_fault(std::string message, std::source_location location = std::source_location::current()) = 0;
};

}  // namespace brightpass
