// Reading a signed decimal number written by a person or a peer: the version components of the
// update service, the proxy port on the page.
// Threads: any.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace brightpass {

// An optional "+" or "-", then one or more ASCII digits, nothing else (no blanks), with a value
// that fits T. Leading zeros are allowed and do not count. Unlike std::from_chars it takes a
// "+" and refuses what it cannot read whole.
template <std::signed_integral T>
constexpr std::optional<T> parse_signed_decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Counted in the negative direction, which holds one more value than the positive one.
  using Unsigned = std::make_unsigned_t<T>;
  const Unsigned limit = negative ? Unsigned(Unsigned(std::numeric_limits<T>::max()) + 1u)
                                  : Unsigned(std::numeric_limits<T>::max());
  Unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<Unsigned>(c - '0');
    if (value > (limit - digit) / 10) return std::nullopt;
    value = static_cast<Unsigned>(value * 10 + digit);
  }
  if (!negative) return static_cast<T>(value);
  // -limit fits T; computed without overflow.
  return value == 0 ? T{0} : static_cast<T>(-static_cast<T>(value - 1) - 1);
}

}  // namespace brightpass
