/*
 * Checks what the crash reporter does with a fault and in which order: file a ticket if there are
 * settings for it, show the report, then hand the fault to the previous handler. Each test builds
 * a Record, and the fake service, the fake error box and the fake previous handler write into it,
 * so one event list shows the order across threads. Some tests call the handler directly. Others
 * install it and go through report_fault, and those must put the earlier handler back, because it
 * is shared by the whole process and the test's handler refers to locals of the test.
 */
#include "functions/crash_reports/crash_reporter.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/app_version.hpp"
#include "functions/crash_reports/crash_report.hpp"
#include "local_http_server.hpp"
#include "platform/code_module.hpp"
#include "report_trace.hpp"

namespace brightpass {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing::LocalHttpServer;

// No '%': the test server's HTTP library decodes %-escapes in header values it receives.
const std::string SECRET = "Zq9!x#Secret$Value&0123456";
const std::string VERSION(APP_VERSION);

// What the reporter did, in order: the ticket requests the service received, the boxes shown,
// and the faults passed on to the previous handler.
struct Record {
  // Guards the lists below, which are filled from the server's thread as well as from the faulting
  // ones. It is not recursive, so code that already holds it appends to events directly instead of
  // calling add.
  std::mutex mutex;
  std::vector<std::string> events;
  std::vector<std::string> bodies;
  std::vector<std::string> secrets;
  std::vector<std::string> boxes;
  std::vector<Fault> passed_on;

  void add(std::string event) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(event));
  }
};

struct TicketService {
  LocalHttpServer server;
  int status = 200;
  std::string reply = R"({"itemId":1})";

  // The handler keeps this object's address and a reference to the record, so the service must
  // stay where it was built and the record must outlive it. status and reply are read at each
  // request, so a test can set them after construction.
  explicit TicketService(Record& record) {
    server.server.Post("/atservicesrest/v1.0/Tickets", [this, &record](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(record.mutex);
        record.events.push_back("request");
        record.bodies.push_back(req.body);
        record.secrets.push_back(req.get_header_value("Secret"));
      }
      res.status = status;
      res.set_content(reply, "application/json");
    });
  }
  AutotaskSettings settings() const { return settings_at(server.base_url()); }
  static AutotaskSettings settings_at(const std::string& base) {
    return {base + "/atservicesrest/v1.0", "api@example.com", SECRET, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0"};
  }
};

CrashReporterConfig config_for(Record& record, std::optional<AutotaskSettings> autotask) {
  CrashReporterConfig config;
  config.autotask = std::move(autotask);
  // Bounds the wait for a service that never answers, so that case costs a fraction of a second.
  config.ticket_timeout = 200ms;
  config.show_report = [&record](const std::string& report) {
    std::lock_guard lock(record.mutex);
    record.events.push_back("box");
    record.boxes.push_back(report);
  };
  return config;
}

FaultHandler previous_for(Record& record) {
  // The fault is copied, so a test can still look at its message and location after the reporter
  // has returned. The record is held by reference and must outlive the handler.
  return [&record](const Fault& fault) {
    std::lock_guard lock(record.mutex);
    record.events.push_back("previous");
    record.passed_on.push_back(fault);
  };
}

// A location in this file, named from the project's root as reports name it.
std::string in_project(const std::source_location& location) {
  return "tests/functions/crash_reports/" + std::filesystem::path(location.file_name()).filename().string();
}

std::string expected_report(const std::source_location& location) {
  return "A panic has occurred in application version " + VERSION + ". File " + in_project(location) +
         " line no. " + std::to_string(location.line()) + "\ndisabled backtrace";
}

TEST(CrashReporter, FilesTheTicketThenShowsTheReportThenPassesTheFaultOn) {
  Record record;
  TicketService service(record);
  const FaultHandler reporter = make_crash_reporter(config_for(record, service.settings()), previous_for(record));

  // Taken once and used for both the fault and the expected text; a second call to current() on
  // another line would give another line number.
  const auto location = std::source_location::current();
  reporter(Fault{"index out of range", location});

  const std::string report = expected_report(location);
  EXPECT_THAT(record.events, ElementsAre("request", "box", "previous"));
  ASSERT_EQ(record.bodies.size(), 1u);
  // The body is compared byte for byte, so the order of the keys counts too. In the raw string the
  // backslash and n before "disabled backtrace" are two characters, which is how JSON writes the
  // report's line break.
  EXPECT_EQ(record.bodies[0],
            R"({"companyID":0,"description":"Description: A panic has occurred in application version )" + VERSION +
                ". File " + in_project(location) + " line no. " + std::to_string(location.line()) +
                R"(\ndisabled backtrace","dueDateTime":"2023-01-01T00:00:00","priority":1,"source":17,"status":8,)"
                R"("ticketCategory":136,"title":"An error has occurred in Brightpass Desktop App"})");
  EXPECT_EQ(record.secrets[0], SECRET);
  EXPECT_THAT(record.boxes, ElementsAre(report));
  EXPECT_EQ(report.find(SECRET), std::string::npos);
  ASSERT_EQ(record.passed_on.size(), 1u);
  EXPECT_EQ(record.passed_on[0].message, "index out of range");
  EXPECT_EQ(record.passed_on[0].location.line(), location.line());
}

struct FailingService {
  const char* name;
  int status;
  std::string reply;
  // Where the request ends up. With Answers the fake service replies with status and reply; with
  // the other two the settings point to another address, so status and reply play no part and the
  // fake service sees nothing.
  enum { Answers, Refuses, Silent } kind = Answers;
};

void PrintTo(const FailingService& c, std::ostream* out) { *out << c.name; }

class CrashReporterFailingService : public ::testing::TestWithParam<FailingService> {};

TEST_P(CrashReporterFailingService, StillShowsTheBoxOnceTheRequestHasEnded) {
  const FailingService& c = GetParam();
  Record record;
  TicketService service(record);
  service.status = c.status;
  service.reply = c.reply;
  testing::SilentServer silent;
  AutotaskSettings settings = service.settings();
  if (c.kind == FailingService::Refuses) {
    settings = TicketService::settings_at("http://127.0.0.1:" + std::to_string(testing::refused_port()));
  }
  if (c.kind == FailingService::Silent) settings = TicketService::settings_at(silent.base_url());
  const FaultHandler reporter = make_crash_reporter(config_for(record, settings), previous_for(record));

  const auto location = std::source_location::current();
  reporter(Fault{"fault", location});

  // A request is recorded when it reaches the fake service, whatever it then replies. The box and
  // the previous handler must follow in every case.
  if (c.kind == FailingService::Answers) {
    EXPECT_THAT(record.events, ElementsAre("request", "box", "previous"));
  } else {
    EXPECT_THAT(record.events, ElementsAre("box", "previous"));
  }
  EXPECT_THAT(record.boxes, ElementsAre(expected_report(location)));
}

INSTANTIATE_TEST_SUITE_P(Services, CrashReporterFailingService,
                         ::testing::Values(FailingService{"bad_request", 400, R"({"errors":["no"]})"},
                                           FailingService{"server_error", 500, "oops"},
                                           FailingService{"garbage", 200, "\x01\x02not json"},
                                           FailingService{"unreachable", 0, "", FailingService::Refuses},
                                           FailingService{"silent", 0, "", FailingService::Silent}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CrashReporter, WithoutCompleteSettingsNoRequestIsMade) {
  Record record;
  TicketService service(record);
  Settings settings;
  settings.autotask_base_url = service.settings().base_url;
  settings.autotask_user_name = "api@example.com";
  settings.autotask_integration_code = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0";  // no secret
  // Three of the four values are set, and one missing value is enough to leave autotask empty. The
  // service is running at the given address, so a request made in spite of that would show up in
  // the events.
  const CrashReporterConfig from_settings = crash_reporter_config(settings, nullptr);
  EXPECT_FALSE(from_settings.autotask);

  const FaultHandler reporter = make_crash_reporter(config_for(record, from_settings.autotask), previous_for(record));
  reporter(Fault{"fault", std::source_location::current()});
  EXPECT_THAT(record.events, ElementsAre("box", "previous"));
}

TEST(CrashReporter, StackTraceOfTheFaultingThreadWhenSwitchedOn) {
  Record record;
  CrashReporterConfig config = config_for(record, std::nullopt);
  config.capture_stack_trace = true;
  const FaultHandler reporter = make_crash_reporter(std::move(config), previous_for(record));

  reporter(Fault{"fault", std::source_location::current()});

  ASSERT_EQ(record.boxes.size(), 1u);
  const std::string& report = record.boxes[0];
  EXPECT_EQ(report.find("disabled backtrace"), std::string::npos) << report;
  EXPECT_EQ(report.find("unsupported backtrace"), std::string::npos) << report;
  // Asks for a second frame, so a trace that stops after its first entry does not pass.
  EXPECT_NE(report.find(" 1# "), std::string::npos) << report;
  // The TEST macro builds a class name from the test's name, so the name turns up in the symbol of
  // the test's own function.
  EXPECT_NE(report.find("StackTraceOfTheFaultingThreadWhenSwitchedOn"), std::string::npos) << report;
  EXPECT_LE(report.size(), MAX_REPORT_BYTES);
}

// A fault reported from a callback of the system's C library (qsort), reached through
// std::function, so that the trace runs through the project's code, a library header's and a
// system library's.
// Where the callback returns to, in the C library.
const void* library_code = nullptr;

// Faults on the first comparison only: library_code is null until then and serves as the mark that
// the fault has been reported. The handlers installed by the test return, so qsort carries on and
// the later calls just compare. Inlining would remove the frame that the test expects first and
// would change whose return address is stored.
[[gnu::noinline]] int compare_then_fault(const void* a, const void* b) {
  if (library_code == nullptr) {
    library_code = __builtin_return_address(0);
    report_fault("fault in a callback");
  }
  return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

// Called through a pointer the compiler cannot see through, so that std::function's own code
// (from its header) is a frame of its own.
[[gnu::noinline]] void call(const std::function<void()>& function) { function(); }

std::string hexadecimal(std::uintptr_t value) {
  // Two digits for each byte hold any value, so to_chars cannot run out of room. It writes no
  // terminating zero, which is why the string is built from the start and end pointers; 255 gives
  // "0xff".
  char digits[2 * sizeof value];
  return "0x" + std::string(digits, std::to_chars(std::begin(digits), std::end(digits), value, 16).ptr);
}

TEST(CrashReporter, StackTraceStartsAtTheFaultAndNamesNoFolderOfTheMachine) {
  Record record;
  CrashReporterConfig config = config_for(record, std::nullopt);
  config.capture_stack_trace = true;
  const FaultHandler before = install_fault_handler(make_crash_reporter(std::move(config), previous_for(record)));
  // Left set by an earlier run in the same process, it would keep the callback from faulting and
  // no report would be made.
  library_code = nullptr;
  call([] {
    int values[] = {2, 1, 3};
    std::qsort(values, 3, sizeof(int), compare_then_fault);
  });
  // Put back before the first ASSERT, which returns from the test when it fails and would leave a
  // handler installed that refers to the destroyed record.
  install_fault_handler(before);

  ASSERT_EQ(record.boxes.size(), 1u);
  ASSERT_EQ(record.passed_on.size(), 1u);
  const std::string& report = record.boxes[0];
  const std::vector<std::string> frames = testing::trace_lines(report);
  ASSERT_GE(frames.size(), 3u) << report;
  // The faulting frame first, none of the reporting's own before it, its source from the
  // project's root.
  EXPECT_TRUE(frames[0].starts_with(" 0# ")) << report;
  EXPECT_NE(frames[0].find("compare_then_fault"), std::string::npos) << report;
  // The line in the trace must be the very line that the fault itself carries, so a frame that is
  // off by one call or one line fails here.
  EXPECT_TRUE(frames[0].ends_with(" at tests/functions/crash_reports/test_crash_reporter.cpp:" + std::to_string(record.passed_on[0].location.line())))
      << report;
  // Then the C library that called back. Where the trace's reader cannot read that module's
  // symbols (a DLL on Windows) the frame is its module's file name and offset, naming no
  // function rather than a wrong one.
  const std::optional<CodeModule> library = code_module(library_code);
  ASSERT_TRUE(library);
  if (!library->symbols_readable) {
    // An offset of 255 in a module named lib.dll would read " 1# lib.dll+0xff". The whole frame is
    // compared, so a function name added to it fails the test.
    EXPECT_EQ(frames[1], " 1# " + library->file_name + "+" + hexadecimal(library->offset));
  }
  // std::function's code, from the header's own folder.
  EXPECT_NE(report.find(" at c++/"), std::string::npos) << report;
  for (const std::string& frame : frames) EXPECT_EQ(testing::folder_named_in_frame(frame), "") << frame;
}

TEST(CrashReporter, FaultWhileReportingGoesOnlyToThePreviousHandler) {
  Record record;
  TicketService service(record);
  CrashReporterConfig config = config_for(record, service.settings());
  config.show_report = [&record](const std::string&) {
    record.add("box");
    report_fault("fault inside the box");  // must not start a second report, which could recurse
  };
  // The reporter has to be installed here, not just called, because the fault raised inside the
  // box finds its handler through report_fault.
  const FaultHandler before = install_fault_handler(make_crash_reporter(config, previous_for(record)));
  report_fault("first fault");
  install_fault_handler(before);

  // The inner fault is passed on while the box is still running, so it comes before the first
  // fault, which is passed on after its box has returned. One request and one box show that no
  // second report was started.
  EXPECT_THAT(record.events, ElementsAre("request", "box", "previous", "previous"));
  ASSERT_EQ(record.passed_on.size(), 2u);
  EXPECT_EQ(record.passed_on[0].message, "fault inside the box");
  EXPECT_EQ(record.passed_on[1].message, "first fault");
}

TEST(CrashReporter, FaultsOnTwoThreadsAreReportedAtTheSameTime) {
  Record record;
  TicketService service(record);
  std::mutex mutex;
  std::condition_variable changed;
  // Counts the boxes entered and is never lowered, so a thread that wakes late still finds 2 even
  // if the other box has already returned.
  int in_box = 0;
  bool both_met = false;
  CrashReporterConfig config = config_for(record, service.settings());
  config.show_report = [&](const std::string& report) {
    // The record's mutex is released again before the wait below. Holding it there would block the
    // other thread's request and box.
    record.add("box");
    std::unique_lock lock(mutex);
    ++in_box;
    changed.notify_all();
    // Both boxes are up at once unless one report holds the other back; the bound only keeps a
    // broken reporter from hanging the test.
    const bool met = changed.wait_for(lock, 60s, [&] { return in_box == 2; });
    both_met = met;
    (void)report;
  };
  const FaultHandler reporter = make_crash_reporter(config, previous_for(record));

  // Two calls on two lines give two line numbers, by which the reports are told apart.
  const auto first = std::source_location::current();
  const auto second = std::source_location::current();
  std::thread a([&] { reporter(Fault{"a", first}); });
  std::thread b([&] { reporter(Fault{"b", second}); });
  a.join();
  b.join();

  EXPECT_TRUE(both_met);
  ASSERT_EQ(record.bodies.size(), 2u);
  std::vector<bool> seen(2, false);
  for (const std::string& body : record.bodies) {
    seen[0] = seen[0] || body.find(" line no. " + std::to_string(first.line()) + "\\n") != std::string::npos;
    seen[1] = seen[1] || body.find(" line no. " + std::to_string(second.line()) + "\\n") != std::string::npos;
  }
  EXPECT_THAT(seen, ElementsAre(true, true));
  EXPECT_EQ(record.passed_on.size(), 2u);
}

TEST(CrashReporter, InstallingKeepsTheHandlerItReplaces) {
  Record record;
  // Installed first so that install_crash_reporter finds it as the current handler. The fault
  // reaching this record after the box shows that the new handler kept it and calls it.
  const FaultHandler before = install_fault_handler(previous_for(record));
  install_crash_reporter(config_for(record, std::nullopt));

  report_fault("after install");

  install_fault_handler(before);
  EXPECT_THAT(record.events, ElementsAre("box", "previous"));
  ASSERT_EQ(record.passed_on.size(), 1u);
  EXPECT_EQ(record.passed_on[0].message, "after install");
}

}  // namespace
}  // namespace brightpass
