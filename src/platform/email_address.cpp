#include "platform/email_address.hpp"

#include <algorithm>

namespace brightpass {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_wsp(char c) { return c == ' ' || c == '\t'; }
bool is_vchar(char c) { return c >= 0x21 && c <= 0x7e; }

bool is_atext(char c) {
  return is_alpha(c) || is_digit(c) || std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

// Printable ASCII except the double quote and the backslash.
bool is_qtext(char c) { return c == 0x21 || (c >= 0x23 && c <= 0x5b) || (c >= 0x5d && c <= 0x7e); }

// Printable ASCII except "[", "]" and the backslash.
bool is_dtext(char c) { return (c >= 0x21 && c <= 0x5a) || (c >= 0x5e && c <= 0x7e); }

// One or more atoms of atext joined by single dots, with no dot at either end.
bool is_dot_atom(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  char previous = '\0';
  for (char c : text) {
    if (c == '.') {
      if (previous == '.') return false;
    } else if (!is_atext(c)) {
      return false;
    }
    previous = c;
  }
  return true;
}

// A double-quoted string of qtext, quoted pairs and blanks; line folding is not accepted.
bool is_quoted_string(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  const std::string_view inner = text.substr(1, text.size() - 2);
  for (std::size_t i = 0; i < inner.size(); ++i) {
    const char c = inner[i];
    if (c == '\\') {
      if (++i == inner.size()) return false;  // the backslash would escape the closing quote
      if (!is_vchar(inner[i]) && !is_wsp(inner[i])) return false;
    } else if (!is_qtext(c) && !is_wsp(c)) {
      return false;
    }
  }
  return true;
}

// "[" dtext and blanks "]".
bool is_domain_literal(std::string_view text) {
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
  const std::string_view inner = text.substr(1, text.size() - 2);
  return std::ranges::all_of(inner, [](char c) { return is_dtext(c) || is_wsp(c); });
}

}  // namespace

bool is_valid_email_address(std::string_view address) {
  const std::size_t at = address.rfind('@');
  if (at == std::string_view::npos) return false;
  const std::string_view local = address.substr(0, at);
  const std::string_view domain = address.substr(at + 1);
  if (local.empty() || local.size() > MAX_EMAIL_LOCAL_PART_BYTES) return false;
  if (domain.empty() || domain.size() > MAX_EMAIL_DOMAIN_BYTES) return false;
  return (is_dot_atom(local) || is_quoted_string(local)) && (is_dot_atom(domain) || is_domain_literal(domain));
}

}  // namespace brightpass
