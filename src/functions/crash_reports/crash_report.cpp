#include "functions/crash_reports/crash_report.hpp"

#include <cstring>
#include <source_location>

#include "base/app_version.hpp"

namespace brightpass {

namespace {

// The project's root as this build recorded source paths: this file's own recorded path, less
// its place in the project. Every file of one build is recorded the same way, whether absolute
// (the building machine's folders), relative to the build directory (as ccache rewrites them)
// or already mapped by the compiler.
constexpr std::string_view THIS_FILE_IN_PROJECT = "src/functions/crash_reports/crash_report.cpp";
constexpr std::string_view THIS_FILE_AS_RECORDED = std::source_location::current().file_name();
static_assert(THIS_FILE_AS_RECORDED.ends_with(THIS_FILE_IN_PROJECT), "THIS_FILE_IN_PROJECT names this file");
constexpr std::string_view PROJECT_ROOT_AS_RECORDED =
    THIS_FILE_AS_RECORDED.substr(0, THIS_FILE_AS_RECORDED.size() - THIS_FILE_IN_PROJECT.size());

bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// A UTF-8 character is at most four bytes; stepping back further would only eat into text
// that was not valid to begin with.
constexpr std::size_t MAX_CONTINUATION_BYTES = 3;

}  // namespace

bool backtrace_requested(const char* variable_value) {
  return variable_value != nullptr && std::strcmp(variable_value, "1") == 0;
}

std::string cut_at_character_boundary(std::string text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = max_bytes;
  // text[end] is the first byte dropped; if it continues a character, that character started
  // before the cut and goes too.
  for (std::size_t steps = 0; end > 0 && steps < MAX_CONTINUATION_BYTES && is_continuation_byte(text[end]); ++steps) {
    --end;
  }
  if (is_continuation_byte(text[end])) end = max_bytes;  // not UTF-8 here: a plain byte cut
  text.resize(end);
  return text;
}

std::string_view path_in_project(std::string_view recorded_file) {
  if (recorded_file.starts_with(PROJECT_ROOT_AS_RECORDED)) recorded_file.remove_prefix(PROJECT_ROOT_AS_RECORDED.size());
  return recorded_file;
}

std::string report_text(std::string_view file, std::uint_least32_t line, std::string_view stack_trace) {
  std::string text = "A panic has occurred in application version ";
  text += APP_VERSION;
  text += ". File ";
  text += file;
  text += " line no. ";
  text += std::to_string(line);
  text += '\n';
  text += stack_trace;
  return cut_at_character_boundary(std::move(text), MAX_REPORT_BYTES);
}

Ticket crash_ticket(std::string_view report) {
  Ticket ticket;
  ticket.company_id = 0;
  ticket.description = std::string(CRASH_DESCRIPTION_PREFIX) + std::string(report);
  ticket.due_date_time = CRASH_TICKET_DUE_DATE_TIME;
  ticket.priority = 1;
  ticket.source = 17;
  ticket.status = 8;
  ticket.ticket_category = 136;
  ticket.title = CRASH_TICKET_TITLE;
  return ticket;
}

}  // namespace brightpass
