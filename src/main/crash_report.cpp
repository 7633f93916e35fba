#include "main/crash_report.hpp"

#include <cstring>

#include "main/app_version.hpp"

namespace brightpass {

namespace {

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
