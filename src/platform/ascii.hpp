// ASCII case folding for protocol texts (header names, URL schemes and hosts, charset names),
// which are case-insensitive in ASCII only; unlike std::tolower it ignores the C locale.
// Threads: any.
#pragma once

#include <string>
#include <string_view>

namespace brightpass {

inline std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace brightpass
