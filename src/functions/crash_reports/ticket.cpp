#include "functions/crash_reports/ticket.hpp"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace brightpass {

namespace {

using Json = nlohmann::ordered_json;

// nlohmann keeps numbers as double; widening a float directly would write its binary noise.
// Going through the float's shortest decimal form keeps "1.1" as 1.1.
double shortest_double(float value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  double widened = value;
  std::from_chars(text, written.ptr, widened);
  return widened;
}

template <class T>
void put(Json& json, const char* key, const T& value) {
  json[key] = value;
}

void put(Json& json, const char* key, float value) {
  if (std::isfinite(value)) json[key] = shortest_double(value);
}

template <class T>
void put(Json& json, const char* key, const std::optional<T>& value) {
  if (value) put(json, key, *value);
}

}  // namespace

std::string ticket_json(const Ticket& ticket) {
  Json json = Json::object();
#define BRIGHTPASS_TICKET_PUT(type, member, key) put(json, key, ticket.member);
  BRIGHTPASS_TICKET_FIELDS(BRIGHTPASS_TICKET_PUT)
#undef BRIGHTPASS_TICKET_PUT
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace brightpass
