// The ticket's JSON body: every field of the ticket record set or left out, with any text
// (including bytes that are not UTF-8), any integer and any float (NaN and infinities included).
//
// Invariant: ticket_json always writes valid, compact JSON in well-formed UTF-8: an object whose
// keys are exactly the set fields, in the table's order, none null; integers and flags as given;
// a float as the shortest text that reads back as the same float, and a non-finite one left out;
// a text as given when it is UTF-8 (else with U+FFFD for the bad bytes).
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>

#include "functions/crash_reports/ticket.hpp"
#include "fuzz_check.hpp"

namespace {

using Json = nlohmann::ordered_json;

template <class T>
void fill(FuzzedDataProvider& input, T& field) {
  if constexpr (std::is_same_v<T, std::string>) {
    field = input.ConsumeRandomLengthString(40);
  } else if constexpr (std::is_same_v<T, float>) {
    field = std::bit_cast<float>(input.ConsumeIntegral<std::uint32_t>());
  } else if constexpr (std::is_same_v<T, bool>) {
    field = input.ConsumeBool();
  } else {
    field = input.ConsumeIntegral<T>();
  }
}

template <class T>
void fill(FuzzedDataProvider& input, std::optional<T>& field) {
  if (!input.ConsumeBool()) return;
  field.emplace();
  fill(input, *field);
}

// Whether the value as written is the value that was set.
template <class T>
void check_value(const Json& written, const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    FUZZ_CHECK(written.is_string());
    if (brightpass::fuzz::is_valid_utf8(value)) FUZZ_CHECK(written.get<std::string>() == value);
  } else if constexpr (std::is_same_v<T, float>) {
    FUZZ_CHECK(written.is_number());
    FUZZ_CHECK(static_cast<float>(written.get<double>()) == value);
  } else if constexpr (std::is_same_v<T, bool>) {
    FUZZ_CHECK(written.is_boolean() && written.get<bool>() == value);
  } else {
    FUZZ_CHECK(written.is_number_integer() && written.get<std::int64_t>() == value);
  }
}

template <class T>
bool is_written(const T& value) {
  if constexpr (std::is_same_v<T, float>) return std::isfinite(value);
  return true;
}

template <class T>
bool is_written(const std::optional<T>& value) {
  return value && is_written(*value);
}

template <class T>
const T& value_of(const T& value) {
  return value;
}

template <class T>
const T& value_of(const std::optional<T>& value) {
  return *value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  brightpass::Ticket ticket;
#define FILL_FIELD(type, member, key) fill(input, ticket.member);
  BRIGHTPASS_TICKET_FIELDS(FILL_FIELD)
#undef FILL_FIELD

  const std::string body = brightpass::ticket_json(ticket);
  FUZZ_CHECK(brightpass::fuzz::is_valid_utf8(body));
  FUZZ_CHECK(Json::accept(body));
  const Json json = Json::parse(body);
  FUZZ_CHECK(json.is_object());
  FUZZ_CHECK(json.dump() == body);

  auto item = json.begin();
#define CHECK_FIELD(type, member, name)                     \
  if (is_written(ticket.member)) {                         \
    FUZZ_CHECK(item != json.end() && item.key() == name);  \
    check_value(item.value(), value_of(ticket.member));    \
    ++item;                                                \
  }
  BRIGHTPASS_TICKET_FIELDS(CHECK_FIELD)
#undef CHECK_FIELD
  FUZZ_CHECK(item == json.end());
  return 0;
}
