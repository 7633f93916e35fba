// The ticketing service's reply to a new ticket: any body.
//
// Invariant: parse_create_ticket_response never throws and never fails on anything but its
// stated grounds; what it accepts is a JSON object, and it reads back the same from a reply that
// holds only the itemId and errors it found.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "functions/crash_reports/autotask.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto response = brightpass::parse_create_ticket_response(body);
  const bool is_json = nlohmann::json::accept(body);
  if (!is_json) {
    FUZZ_CHECK(!response);
    return 0;
  }
  const auto json = nlohmann::json::parse(body);
  if (!json.is_object()) {
    FUZZ_CHECK(!response);
    return 0;
  }
  if (!response) return 0;

  nlohmann::json again = nlohmann::json::object();
  again["itemId"] = response->item_id ? nlohmann::json(*response->item_id) : nlohmann::json(nullptr);
  again["errors"] = response->errors ? nlohmann::json(*response->errors) : nlohmann::json(nullptr);
  const auto reread = brightpass::parse_create_ticket_response(again.dump());
  FUZZ_CHECK(reread && *reread == *response);
  if (response->item_id) FUZZ_CHECK(json.at("itemId") == *response->item_id);
  if (response->errors) FUZZ_CHECK(json.at("errors") == *response->errors);
  return 0;
}
