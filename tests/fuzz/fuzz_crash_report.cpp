// The crash report: a fault's file name and a stack trace (symbol names, paths: any bytes),
// made into the report text and the ticket filed for it.
//
// Invariant: the report is the full text, or its beginning cut to at most MAX_REPORT_BYTES at a
// character boundary (a cut drops at most the bytes of the one character it would split; well-
// formed UTF-8 stays well-formed); the ticket's JSON is always valid, well-formed UTF-8 JSON
// whose description is "Description: " and the report (bad bytes written as U+FFFD).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "base/app_version.hpp"
#include "functions/crash_reports/crash_report.hpp"
#include "functions/crash_reports/ticket.hpp"
#include "fuzz_check.hpp"

namespace {

using namespace brightpass;

void check_cut(const std::string& text, std::size_t max_bytes) {
  const std::string cut = cut_at_character_boundary(text, max_bytes);
  FUZZ_CHECK(text.starts_with(cut));
  if (text.size() <= max_bytes) {
    FUZZ_CHECK(cut == text);
    return;
  }
  FUZZ_CHECK(cut.size() <= max_bytes && cut.size() + 3 >= max_bytes);
  if (fuzz::is_valid_utf8(text)) FUZZ_CHECK(fuzz::is_valid_utf8(cut));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string file = input.ConsumeRandomLengthString(256);
  const auto line = input.ConsumeIntegral<std::uint_least32_t>();
  const auto max_bytes = input.ConsumeIntegralInRange<std::size_t>(0, 64);
  // Traces run up to several kilobytes; repeating the rest reaches past the report's limit.
  std::string trace = input.ConsumeRemainingBytesAsString();
  if (!trace.empty()) {
    while (trace.size() < MAX_REPORT_BYTES / 2) trace += trace;
  }

  const std::string full = "A panic has occurred in application version " + std::string(APP_VERSION) + ". File " +
                           file + " line no. " + std::to_string(line) + "\n" + trace;
  const std::string report = report_text(file, line, trace);
  FUZZ_CHECK(report == cut_at_character_boundary(full, MAX_REPORT_BYTES));
  check_cut(full, MAX_REPORT_BYTES);
  check_cut(trace, max_bytes);

  const std::string body = ticket_json(crash_ticket(report));
  FUZZ_CHECK(fuzz::is_valid_utf8(body));
  FUZZ_CHECK(nlohmann::json::accept(body));
  const auto json = nlohmann::ordered_json::parse(body);
  const std::string description = json.at("description").get<std::string>();
  FUZZ_CHECK(description.starts_with(CRASH_DESCRIPTION_PREFIX));
  if (fuzz::is_valid_utf8(report)) FUZZ_CHECK(description == std::string(CRASH_DESCRIPTION_PREFIX) + report);
  FUZZ_CHECK(json.at("title") == CRASH_TICKET_TITLE);
  return 0;
}
