// What a crash report says: the report text shown to the user and the ticket filed with the
// ticketing service. Pure functions of their arguments: no clock, file, environment or global.
// Threads: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "functions/crash_reports/ticket.hpp"

namespace brightpass {

// The longest report text, in bytes.
inline constexpr std::size_t MAX_REPORT_BYTES = 5999;

// The last part of the report when stack traces are switched off, and when they are on but
// none can be taken here.
inline constexpr std::string_view DISABLED_BACKTRACE = "disabled backtrace";
inline constexpr std::string_view UNSUPPORTED_BACKTRACE = "unsupported backtrace";

// The environment variable that switches stack traces on, and its one value that does.
inline constexpr const char* BACKTRACE_VARIABLE = "BRIGHTPASS_BACKTRACE";
bool backtrace_requested(const char* variable_value);

inline constexpr std::string_view CRASH_TICKET_TITLE = "An error has occurred in Brightpass Desktop App";
inline constexpr std::string_view CRASH_TICKET_DUE_DATE_TIME = "2023-01-01T00:00:00";
inline constexpr std::string_view CRASH_DESCRIPTION_PREFIX = "Description: ";

// `text` cut to at most `max_bytes` at the last UTF-8 character boundary at or before that
// byte, so that a character is kept whole or dropped whole.
std::string cut_at_character_boundary(std::string text, std::size_t max_bytes);

// A source file's path as the build recorded it (std::source_location::file_name()), as a path
// from the project's root ("src/base/fault.cpp"): the same on every build, naming none of the
// building machine's folders. A path from outside the project stays as it was recorded.
std::string_view path_in_project(std::string_view recorded_file);

// "A panic has occurred in application version <APP_VERSION>. File <file> line no. <line>\n"
// followed by `stack_trace`, cut to MAX_REPORT_BYTES. The fault's own message is not part of it.
std::string report_text(std::string_view file, std::uint_least32_t line, std::string_view stack_trace);

// The ticket for one crash: exactly companyID, description, dueDateTime, priority, source,
// status, ticketCategory and title are set.
Ticket crash_ticket(std::string_view report);

}  // namespace brightpass
