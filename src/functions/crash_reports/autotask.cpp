#include "functions/crash_reports/autotask.hpp"

#include <limits>
#include <nlohmann/json.hpp>

#include "base/overloaded.hpp"

namespace brightpass {

std::optional<AutotaskSettings> autotask_settings(const Settings& settings) {
  if (!settings.autotask_base_url || !settings.autotask_user_name || !settings.autotask_secret ||
      !settings.autotask_integration_code) {
    return std::nullopt;
  }
  return AutotaskSettings{*settings.autotask_base_url, *settings.autotask_user_name, *settings.autotask_secret,
                          *settings.autotask_integration_code};
}

std::string describe(const CreateTicketError& error) {
  return std::visit(
      overloaded{
          [](const TicketRequestFailed& e) { return "Request for " + e.entity + " failed: " + e.error.message; },
          [](const TicketErrorStatus& e) { return "The ticketing service answered with an error: " + e.body; },
          [](const TicketBodyReadFailed& e) { return "Reading the ticketing service's reply failed: " + e.error.message; },
          [](const TicketInvalidResponse& e) { return "The ticketing service's reply is not valid: " + e.message; },
      },
      error);
}

std::expected<CreateTicketResponse, std::string> parse_create_ticket_response(std::string_view body) {
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
  if (!json.is_object()) return std::unexpected(std::string("the reply is not a JSON object"));

  CreateTicketResponse response;
  if (const auto item_id = json.find("itemId"); item_id != json.end() && !item_id->is_null()) {
    if (!item_id->is_number_integer()) return std::unexpected(std::string("itemId is not an integer"));
    if (item_id->is_number_unsigned() && item_id->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::unexpected(std::string("itemId is out of range"));
    }
    response.item_id = item_id->get<std::int64_t>();
  }
  if (const auto errors = json.find("errors"); errors != json.end() && !errors->is_null()) {
    if (!errors->is_string()) return std::unexpected(std::string("errors is not a text"));
    response.errors = errors->get<std::string>();
  }
  return response;
}

std::expected<CreateTicketResponse, CreateTicketError> create_ticket(const AutotaskSettings& settings,
                                                                     const Ticket& ticket,
                                                                     std::chrono::milliseconds timeout) {
  HttpRequest request{
      .method = "POST",
      .url = settings.base_url + "/" + std::string(TICKETS_ENTITY),
      .headers = {{"content-type", "application/json"},
                  {"UserName", settings.user_name},
                  {"Secret", settings.secret},
                  {"ApiIntegrationCode", settings.integration_code}},
      .body = ticket_json(ticket),
      .timeout = timeout,
      .max_body_bytes = MAX_TICKET_REPLY_BYTES,
  };
  auto reply = http_request(request);
  if (!reply) {
    if (reply.error().kind == HttpFailure::BodyRead) return std::unexpected(TicketBodyReadFailed{reply.error()});
    return std::unexpected(TicketRequestFailed{std::string(TICKETS_ENTITY), reply.error()});
  }
  if (reply->status >= 400 && reply->status <= 599) return std::unexpected(TicketErrorStatus{std::move(reply->body)});
  auto response = parse_create_ticket_response(reply->body);
  if (!response) return std::unexpected(TicketInvalidResponse{std::move(response.error())});
  return *response;
}

}  // namespace brightpass
