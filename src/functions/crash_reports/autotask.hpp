// Filing a ticket with Autotask's REST interface: the endpoint's settings, the creation request
// and its reply. The secret travels only in its request header, and only over HTTPS (plain HTTP
// only to loopback, which the HTTP client enforces); it is never part of an error text.
// Threads: any thread; create_ticket blocks until the reply is read or the time-outs run out.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/settings.hpp"
#include "functions/crash_reports/ticket.hpp"
#include "platform/http.hpp"

namespace brightpass {

struct AutotaskSettings {
  std::string base_url;          // the zone's REST base, e.g. https://…/atservicesrest/v1.0, no trailing slash
  std::string user_name;         // the API user's e-mail address
  std::string secret;            // the API user's secret; never printed
  std::string integration_code;  // the integration's API tracking identifier
};

// The ticketing settings of the installation, or nothing when any of the four is missing:
// then no ticket is filed.
std::optional<AutotaskSettings> autotask_settings(const Settings& settings);

// The entity the ticket request creates; named in request failures.
inline constexpr std::string_view TICKETS_ENTITY = "Tickets";

// The reply to a successful creation. Missing keys count as null; other keys are ignored.
struct CreateTicketResponse {
  std::optional<std::int64_t> item_id;  // the new ticket's number
  std::optional<std::string> errors;

  bool operator==(const CreateTicketResponse&) const = default;
};

// The request could not be made or no reply came (no network, refused, time-out, TLS).
struct TicketRequestFailed {
  std::string entity;  // always TICKETS_ENTITY
  HttpError error;
};
// The service answered with a status from 400 to 599.
struct TicketErrorStatus {
  std::string body;
};
// The reply's headers came but its body could not be read.
struct TicketBodyReadFailed {
  HttpError error;
};
// The body is not a CreateTicketResponse.
struct TicketInvalidResponse {
  std::string message;  // the JSON reader's description
};

using CreateTicketError =
    std::variant<TicketRequestFailed, TicketErrorStatus, TicketBodyReadFailed, TicketInvalidResponse>;

// One line describing the failure, for diagnostics. Holds no header value.
std::string describe(const CreateTicketError& error);

// Reads a reply body: a JSON object whose `itemId` is an integer or null and whose `errors` is
// text or null.
std::expected<CreateTicketResponse, std::string> parse_create_ticket_response(std::string_view body);

// The largest reply body read; Autotask's replies are a few hundred bytes.
inline constexpr std::size_t MAX_TICKET_REPLY_BYTES = 1024 * 1024;

// POSTs the ticket as compact JSON to base_url + "/Tickets" with the content-type, UserName,
// Secret and ApiIntegrationCode headers. A single attempt. `timeout` applies once until the
// reply's headers arrive and once more for its body.
std::expected<CreateTicketResponse, CreateTicketError> create_ticket(
    const AutotaskSettings& settings, const Ticket& ticket,
    std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace brightpass
