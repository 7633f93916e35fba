// The e-mail check: any text typed or pasted into the service e-mail field.
//
// Invariant: is_valid_email_address agrees with a second reading of the same grammar, written
// as regular expressions (RFC 5322 dot-atom, quoted-string and domain-literal, split at the last
// at sign, 1-64 and 1-254 bytes); an accepted address is printable ASCII, where only a quoted
// local part or a domain literal may hold blanks.
#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "platform/email_address.hpp"

namespace {

const std::string ATEXT = R"([A-Za-z0-9!#$%&'*+\-/=?^_`{|}~])";
const std::string DOT_ATOM = ATEXT + "+(?:\\." + ATEXT + "+)*";
const std::regex LOCAL_PART("^(?:" + DOT_ATOM + R"(|"(?:[\x21\x23-\x5b\x5d-\x7e \t]|\\[\x21-\x7e \t])*")" + ")$");
const std::regex DOMAIN("^(?:" + DOT_ATOM + R"(|\[[\x21-\x5a\x5e-\x7e \t]*\])" + ")$");

bool grammar_accepts(std::string_view address) {
  const auto at = address.rfind('@');
  if (at == std::string_view::npos) return false;
  const std::string local(address.substr(0, at));
  const std::string domain(address.substr(at + 1));
  if (local.empty() || local.size() > 64 || domain.empty() || domain.size() > 254) return false;
  return std::regex_match(local, LOCAL_PART) && std::regex_match(domain, DOMAIN);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view address(reinterpret_cast<const char*>(data), size);
  const bool accepted = brightpass::is_valid_email_address(address);
  FUZZ_CHECK(accepted == grammar_accepts(address));
  if (accepted) {
    for (const char c : address) {
      const auto b = static_cast<unsigned char>(c);
      FUZZ_CHECK((b >= 0x20 && b < 0x7f) || b == '\t');
    }
  }
  return 0;
}
