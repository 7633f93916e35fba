// The quoting of texts in debug forms (messages, news): one line, quotes and backslashes escaped.
// Threads: any.
#pragma once

#include <string>
#include <string_view>

namespace brightpass {

inline std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

}  // namespace brightpass
