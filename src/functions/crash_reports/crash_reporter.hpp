// The crash reporter: the process-wide fault handler. For each fault it files a ticket with the
// ticketing service (a single attempt whose outcome is dropped), shows the report text in the
// error box, then passes the fault on to the handler it replaced.
// Threads: install_crash_reporter on the main thread at start-up, before any other thread
// exists; the handler itself runs on whichever thread faults, and faults on several threads are
// reported independently and at the same time.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "base/fault.hpp"
#include "base/settings.hpp"
#include "functions/crash_reports/autotask.hpp"

namespace brightpass {

// Shows the report text in the error box and returns once the box is closed, or at once when no
// box can be shown. Called on the faulting thread.
using ShowReport = std::function<void(const std::string& report)>;

struct CrashReporterConfig {
  std::optional<AutotaskSettings> autotask;  // no ticket when unset
  bool capture_stack_trace = false;          // otherwise the report says "disabled backtrace"
  std::chrono::milliseconds ticket_timeout = std::chrono::seconds(30);
  ShowReport show_report;                    // no box when empty
};

// The configuration of this installation: its ticketing settings, and stack traces when the
// environment sets BRIGHTPASS_BACKTRACE=1.
CrashReporterConfig crash_reporter_config(const Settings& settings, ShowReport show_report);

// The fault handler that reports each fault and then calls `previous` (when set).
FaultHandler make_crash_reporter(CrashReporterConfig config, FaultHandler previous);

// Makes the crash reporter the process-wide fault handler, keeping the handler in place until
// now as the one it passes each fault on to.
void install_crash_reporter(CrashReporterConfig config);

}  // namespace brightpass
