#include "pages/main_page/qt/qt_page_effects.hpp"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <system_error>
#include <optional>

#include "base/detached_thread.hpp"
#include "base/fault.hpp"
#include "functions/leonardo/upload.hpp"
#include "platform/current_executable.hpp"
#include "platform/qt/message_box.hpp"
#include "platform/qt/qt_text.hpp"
#include "platform/qt/question_box.hpp"

namespace brightpass {

namespace {

constexpr std::string_view BOX_FAILED = "Could not show message box: ";

}  // namespace

void QtPageEffects::show_error(std::string_view text) {
  if (const auto shown = show_message_box(MessageBoxForm::Error, "Error", text); !shown) {
    report_fault(std::string(BOX_FAILED) + shown.error(), std::source_location::current());
  }
}

void QtPageEffects::show_notice(std::string_view title, std::string_view text) {
  if (const auto shown = show_message_box(MessageBoxForm::Notice, title, text); !shown) {
    report_fault(std::string(BOX_FAILED) + shown.error(), std::source_location::current());
  }
}

bool QtPageEffects::ask_question(std::string_view title, std::string_view text) {
  const auto answer = ask_question_box(title, text);
  if (!answer) {
    report_fault(std::string(BOX_FAILED) + answer.error(), std::source_location::current());
    return false;
  }
  return *answer;
}

std::expected<LaunchOutcome, std::string> QtPageEffects::launch_uri(const std::string& uri) {
  const QUrl url(to_qstring(uri), QUrl::StrictMode);
  if (!url.isValid()) return std::unexpected(url.errorString().toStdString());
  return QDesktopServices::openUrl(url) ? LaunchOutcome::Launched : LaunchOutcome::NothingLaunched;
}

std::expected<void, std::string> QtPageEffects::start_new_instance() {
  // The path recorded at start-up: once the executable has been replaced, the running process's
  // own path may name a deleted file.
  if (executable_.empty()) {
    const auto now = current_executable_path();
    return std::unexpected("Could not get current exe: " +
                           (now ? std::string("the path was not found at start-up") : now.error()));
  }
  const auto program = path_to_qstring(executable_);
  if (!program) return std::unexpected(std::string("Failed to convert current exe to str"));
  // Detached: not waited for, its handles released at once; it inherits the environment, the
  // working directory and the standard streams.
  QProcess process;
  process.setProgram(*program);
  process.setArguments({});
  if (!process.startDetached()) {
    return std::unexpected("Failed to start updated process: " + process.errorString().toStdString());
  }
  return {};
}

void QtPageEffects::start_upload(UploadRequest request) {
  try {
    // Shared only to fit a copyable callable; the worker alone uses it.
    auto turn = std::make_shared<WriteTurn>(write_turns_.take());
    spawn_detached(
        [request = std::move(request), turn]() mutable { run_upload(std::move(request), std::move(*turn)); });
  } catch (const std::system_error& e) {
    panic(std::string("Failed to start the device worker: ") + e.what());
  }
}

void QtPageEffects::report_fault(std::string message, std::source_location location) {
  brightpass::report_fault(std::move(message), location);
}

}  // namespace brightpass
