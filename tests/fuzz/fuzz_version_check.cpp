// The version reply: the body and content type the update service sends, and the version text
// compared with the app's own.
//
// Invariant: decode_body_text always gives well-formed UTF-8; a UTF-8 reply that is already
// well-formed (and has no byte-order mark) comes back unchanged, and a Latin-1 reply gives one
// character per byte. parse_version_component agrees with std::from_chars on the digits after
// an optional sign. Well-formed text sent as UTF-16 comes back unchanged: big-endian without a
// byte-order mark or under "utf-16be", either order with its mark, little-endian under
// "utf-16le". is_newer_version is a strict order: never newer than itself, never newer
// both ways, and a pair that cannot be compared cannot be compared either way round.
#include <fuzzer/FuzzedDataProvider.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "functions/self_updater/version_check.hpp"
#include "fuzz_check.hpp"

namespace {

const char* const CONTENT_TYPES[] = {
    "text/plain",       "text/plain; charset=utf-8",      "text/plain; charset=ISO-8859-1",
    "text/plain;charset=\"us-ascii\"", "text/plain; charset=utf-16", "text/plain; charset=UTF-16LE",
    "text/plain; charset=utf-16be", "text/plain; format=flowed; charset=latin1"};

std::optional<std::int32_t> reference_component(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // from_chars takes a minus sign but no plus sign.
  std::string number = text.front() == '-' ? "-" : "";
  number += digits;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc{} || end != number.data() + number.size()) return std::nullopt;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

// The UTF-16 code units of well-formed UTF-8, each as two bytes in the order asked for.
std::string utf16(std::string_view utf8, bool big_endian) {
  std::string out;
  const auto unit = [&](char32_t u) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    if (c < 0x10000) {
      unit(c);
    } else {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

void check_utf16(const std::string& text) {
  using brightpass::decode_body_text;
  // A text that starts with U+FEFF or U+FFFE would read as a byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xEF\xBF\xBE")) return;
  const std::string big = utf16(text, true), little = utf16(text, false);
  FUZZ_CHECK(decode_body_text(big, "text/plain; charset=utf-16") == text);
  FUZZ_CHECK(decode_body_text("\xFE\xFF" + big, "text/plain; charset=UTF-16") == text);
  FUZZ_CHECK(decode_body_text("\xFF\xFE" + little, "text/plain; charset=utf-16") == text);
  FUZZ_CHECK(decode_body_text(big, "text/plain; charset=utf-16be") == text);
  FUZZ_CHECK(decode_body_text(little, "text/plain; charset=utf-16le") == text);
}

std::size_t code_points(std::string_view utf8) {
  std::size_t count = 0;
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string content_type = input.ConsumeBool() ? CONTENT_TYPES[input.ConsumeIntegralInRange<std::size_t>(0, 7)]
                                                       : input.ConsumeRandomLengthString(64);
  const std::string own = input.ConsumeRandomLengthString(32);
  const std::string body = input.ConsumeRemainingBytesAsString();

  const std::string text = brightpass::decode_body_text(body, content_type);
  FUZZ_CHECK(brightpass::fuzz::is_valid_utf8(text));
  const std::string plain_utf8_type = "text/plain; charset=utf-8";
  if (brightpass::fuzz::is_valid_utf8(body) && !body.starts_with("\xEF\xBB\xBF")) {
    FUZZ_CHECK(brightpass::decode_body_text(body, plain_utf8_type) == body);
    check_utf16(body);
  }
  FUZZ_CHECK(code_points(brightpass::decode_body_text(body, "text/plain; charset=iso-8859-1")) == body.size());

  for (const std::string_view component : {std::string_view(own), std::string_view(text)}) {
    FUZZ_CHECK(brightpass::parse_version_component(component) == reference_component(component));
  }

  const auto newer = brightpass::is_newer_version(text, own);
  const auto older = brightpass::is_newer_version(own, text);
  FUZZ_CHECK(newer.has_value() == older.has_value());
  if (newer && older) FUZZ_CHECK(!(*newer && *older));
  if (const auto same = brightpass::is_newer_version(own, own)) FUZZ_CHECK(!*same);
  if (newer && *newer) FUZZ_CHECK(text != own);
  return 0;
}
