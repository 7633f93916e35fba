// Whole processes reporting a crash: the crash driver faults on purpose while a local ticketing
// service records what it receives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "child_process.hpp"
#include "local_http_server.hpp"
#include "report_trace.hpp"
#include "temp_dir.hpp"

namespace brightpass {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Json = nlohmann::ordered_json;

const std::string SECRET = "Dr1ver!Secret#Never$Shown";  // as set by the driver

struct Outcome {
  int exit_status = -1;
  std::string out;
  std::string err;
};

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the driver on the tests' Qt platform with the given stack-trace switch and waits for it to end.
Outcome run_driver(const std::string& mode, const std::string& base_url, const char* backtrace) {
  const testing::TempDir dir;
  const auto out_path = dir / "out";
  const auto err_path = dir / "err";

  testing::ChildOptions options{.arguments = {mode, base_url},
                                .unset = {"BRIGHTPASS_BACKTRACE"},
                                .set = {{"QT_QPA_PLATFORM", BRIGHTPASS_TEST_QT_PLATFORM}},
                                .output_file = out_path,
                                .error_file = err_path};
  if (backtrace != nullptr) options.set.emplace_back("BRIGHTPASS_BACKTRACE", backtrace);
  Outcome outcome;
  try {
    testing::ChildProcess driver(CRASH_DRIVER, options);
    outcome.exit_status = driver.wait();
  } catch (const std::runtime_error& error) {
    outcome.err = error.what();
    return outcome;
  }
  // Compared line by line as Linux writes them: a Windows C runtime's text mode adds a CR to each.
  const auto lines = [](std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
  };
  outcome.out = lines(read_file(out_path));
  outcome.err = lines(read_file(err_path));
  return outcome;
}

struct TicketService {
  testing::LocalHttpServer server;
  std::mutex mutex;
  std::vector<std::string> bodies;
  std::vector<std::string> secrets;

  TicketService() {
    server.server.Post("/atservicesrest/v1.0/Tickets", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      bodies.push_back(req.body);
      secrets.push_back(req.get_header_value("Secret"));
      res.set_content(R"({"itemId":99})", "application/json");
    });
  }
};

std::string box_text(const std::string& out) {
  const std::string marker = "box text: ";
  const auto at = out.find(marker);
  if (at == std::string::npos) return {};
  std::string line = out.substr(at + marker.size(), out.find('\n', at) - at - marker.size());
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line.compare(i, 2, "\\n") == 0 || line.compare(i, 2, "\\\\") == 0) {
      text += line[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      text += line[i];
    }
  }
  return text;
}

// Whether the error box is shown: in every mode with a running application, and in the others
// only where boxes need no application (the system's own, on Windows).
enum class Box { Shown, ShownWhereBoxesNeedNoApplication };

struct ProcessCase {
  const char* mode;
  int exit_status;
  const char* passed_on;  // what the previous (default) handler wrote to standard error
  Box box;
  const char* after;      // what the driver said after the fault, if it went on
  // Where the report says the fault occurred, from the project's root; by default the driver.
  const char* file = nullptr;
};

void PrintTo(const ProcessCase& c, std::ostream* out) { *out << c.mode; }

class CrashProcess : public ::testing::TestWithParam<ProcessCase> {};

TEST_P(CrashProcess, FilesOneTicketShowsTheBoxAndEndsAsTheThreadRequires) {
  const ProcessCase& c = GetParam();
  TicketService service;

  const Outcome outcome = run_driver(c.mode, service.server.base_url(), nullptr);

  EXPECT_EQ(outcome.exit_status, c.exit_status) << outcome.out << outcome.err;
  EXPECT_THAT(outcome.err, HasSubstr(std::string("fatal fault: ") + c.passed_on));
  EXPECT_THAT(outcome.out, HasSubstr(c.after));
  std::lock_guard lock(service.mutex);
  ASSERT_EQ(service.bodies.size(), 1u) << outcome.out << outcome.err;
  EXPECT_EQ(service.secrets[0], SECRET);
  const Json ticket = Json::parse(service.bodies[0]);
  std::vector<std::string> keys;
  for (const auto& [key, value] : ticket.items()) {
    keys.push_back(key);
    EXPECT_FALSE(value.is_null()) << key;
  }
  EXPECT_THAT(keys, ElementsAre("companyID", "description", "dueDateTime", "priority", "source", "status",
                                "ticketCategory", "title"));
  const std::string description = ticket["description"];
  EXPECT_THAT(description, HasSubstr("\ndisabled backtrace"));
  const std::string file = c.file ? c.file : "tests/functions/crash_reports/crash_driver.cpp";
  EXPECT_THAT(description, HasSubstr(". File " + file + " line no. "));
  EXPECT_THAT(outcome.out, HasSubstr("boxes need the application: "));
  const bool boxes_need_application = outcome.out.find("boxes need the application: yes\n") != std::string::npos;
  if (c.box == Box::Shown || !boxes_need_application) {
    EXPECT_THAT(outcome.out, HasSubstr("box: title=Error icon=critical buttons=ok parent=none\n"));
    EXPECT_EQ("Description: " + box_text(outcome.out), description);
  } else {
    EXPECT_THAT(outcome.out, Not(HasSubstr("box:")));
  }
  EXPECT_THAT(outcome.out, Not(HasSubstr(SECRET)));
  EXPECT_THAT(outcome.err, Not(HasSubstr(SECRET)));
  EXPECT_THAT(description, Not(HasSubstr(SECRET)));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CrashProcess,
    ::testing::Values(
        ProcessCase{"gui-thread", 101, "fault on the GUI thread", Box::Shown, ""},
        ProcessCase{"gui-thread-exception", 101, "uncaught exception: unhandled on the GUI thread", Box::Shown, "",
                    "src/base/fault.cpp"},
        ProcessCase{"before-gui", 101, "fault before the window", Box::ShownWhereBoxesNeedNoApplication, ""},
        ProcessCase{"worker", 0, "fault in a device worker", Box::Shown, "window still open\n"},
        ProcessCase{"worker-exception", 0, "uncaught exception: unhandled in the update installer", Box::Shown,
                    "window still open\n", "src/base/detached_thread.cpp"},
        ProcessCase{"after-gui", 0, "fault after the window", Box::ShownWhereBoxesNeedNoApplication,
                    "ended after the fault\n"},
        ProcessCase{"gui-ends-while-box-pending", 0, "fault while the window closes",
                    Box::ShownWhereBoxesNeedNoApplication, "ended after the fault\n"}),
    [](const auto& info) {
      std::string name = info.param.mode;
      for (char& ch : name) ch = ch == '-' ? '_' : ch;
      return name;
    });

// The user closes the window while a worker's error box is still open: the app ends at once with
// status 0, the box unanswered (the worker's thread ends with the process).
TEST(CrashProcessWindow, ClosingTheWindowEndsTheAppWhileAWorkersBoxIsOpen) {
  TicketService service;

  const Outcome outcome = run_driver("window-closed-over-worker-box", service.server.base_url(), nullptr);

  EXPECT_EQ(outcome.exit_status, 0) << outcome.out << outcome.err;
  EXPECT_THAT(outcome.out, HasSubstr("box: left open\nwindow closed with boxes open: 1\nevent loop ended\n"));
}

TEST(CrashProcessService, UnreachableServiceChangesNothingButTheTicket) {
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(testing::refused_port());

  const Outcome outcome = run_driver("gui-thread", nowhere, nullptr);

  EXPECT_EQ(outcome.exit_status, 101);
  EXPECT_THAT(outcome.out, HasSubstr("box: title=Error icon=critical buttons=ok parent=none\n"));
  EXPECT_THAT(box_text(outcome.out), HasSubstr("\ndisabled backtrace"));
  EXPECT_THAT(outcome.err, HasSubstr("fatal fault: fault on the GUI thread"));
}

TEST(CrashProcessService, BacktraceSwitchPutsTheFaultingThreadsStackInTheReport) {
  TicketService service;

  const Outcome outcome = run_driver("gui-thread", service.server.base_url(), "1");

  EXPECT_EQ(outcome.exit_status, 101);
  std::lock_guard lock(service.mutex);
  ASSERT_EQ(service.bodies.size(), 1u);
  const std::string description = Json::parse(service.bodies[0])["description"];
  EXPECT_THAT(description, Not(HasSubstr("disabled backtrace")));
  EXPECT_THAT(description, Not(HasSubstr("unsupported backtrace")));
  EXPECT_LE(description.size(), std::string("Description: ").size() + 5999);
  EXPECT_EQ("Description: " + box_text(outcome.out), description);
  // The trace starts at the faulting frame, not in the reporting, and names no folder of the
  // machine that built the driver or of the one that runs it, nor code by a wrong symbol.
  const std::vector<std::string> frames = testing::trace_lines(description);
  ASSERT_FALSE(frames.empty());
  EXPECT_THAT(frames[0], HasSubstr("fault_on_gui_thread"));
  EXPECT_THAT(frames[0], HasSubstr(" at tests/functions/crash_reports/crash_driver.cpp:"));
  for (const std::string& frame : frames) {
    EXPECT_EQ(testing::folder_named_in_frame(frame), "") << frame;
  }
}

}  // namespace
}  // namespace brightpass
