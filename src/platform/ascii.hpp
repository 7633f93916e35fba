// ASCII text helpers for protocol texts (header names, URL schemes and hosts, charset names,
// settings keys), which are case-insensitive in ASCII only; unlike std::tolower and std::isspace
// they ignore the C locale and leave UTF-8 bytes alone.
// Threads: any.
#pragma once

#include <string>
#include <string_view>

namespace brightpass {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

// Space, tab, carriage return and line feed: the blanks around a header value or a settings line.
constexpr bool is_ascii_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// `text` without the ASCII blanks at either end.
constexpr std::string_view trim(std::string_view text) {
  while (!text.empty() && is_ascii_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace brightpass
