#include "functions/crash_reports/crash_reporter.hpp"

#include <cstdlib>
#include <memory>

#include "functions/crash_reports/crash_report.hpp"
#include "functions/crash_reports/stack_trace.hpp"
#include "platform/http.hpp"

namespace brightpass {

namespace {

// Set while this thread reports a fault. A fault raised by the reporting itself (a failing box,
// say) goes straight to the previous handler instead of starting another report, which could
// recurse without end. Faults on other threads are reported as usual.
thread_local bool reporting_on_this_thread = false;

class ReportingScope {
 public:
  ReportingScope() { reporting_on_this_thread = true; }
  ~ReportingScope() { reporting_on_this_thread = false; }
  ReportingScope(const ReportingScope&) = delete;
  ReportingScope& operator=(const ReportingScope&) = delete;
};

std::string stack_trace_part(bool capture, const void* faulting_return_address) {
  if (!capture) return std::string(DISABLED_BACKTRACE);
  return capture_stack_trace(faulting_return_address).value_or(std::string(UNSUPPORTED_BACKTRACE));
}

void report(const CrashReporterConfig& config, const Fault& fault) {
  ReportingScope scope;
  const std::string report = report_text(path_in_project(fault.location.file_name()), fault.location.line(),
                                         stack_trace_part(config.capture_stack_trace, fault.return_address));

  if (config.autotask) {
    try {
      // The outcome is deliberately dropped: no retry, and nothing to tell the user.
      (void)create_ticket(*config.autotask, crash_ticket(report), config.ticket_timeout);
    } catch (...) {
      // Out of memory or the like: the box and the previous handler still have to run.
    }
  }

  if (config.show_report) {
    try {
      config.show_report(report);
    } catch (...) {
      // A box that cannot be shown is passed over.
    }
  }
}

}  // namespace

CrashReporterConfig crash_reporter_config(const Settings& settings, ShowReport show_report) {
  CrashReporterConfig config;
  config.autotask = autotask_settings(settings);
  config.capture_stack_trace = backtrace_requested(std::getenv(BACKTRACE_VARIABLE));
  config.show_report = std::move(show_report);
  return config;
}

FaultHandler make_crash_reporter(CrashReporterConfig config, FaultHandler previous) {
  auto shared = std::make_shared<const CrashReporterConfig>(std::move(config));
  return [shared, previous = std::move(previous)](const Fault& fault) {
    if (!reporting_on_this_thread) report(*shared, fault);
    if (previous) previous(fault);
  };
}

void install_crash_reporter(CrashReporterConfig config) {
  // Taken out first so that the reporter can own it; nothing else runs in between.
  FaultHandler previous = install_fault_handler(FaultHandler{});
  install_fault_handler(make_crash_reporter(std::move(config), std::move(previous)));
}

}  // namespace brightpass
