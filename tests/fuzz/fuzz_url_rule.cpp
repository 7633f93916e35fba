// The rule "https only, except to loopback": any address the settings or a redirect name.
//
// Checked against libcurl's own URL parser, read with the flags the easy interface uses for
// CURLOPT_URL, on the text as libcurl receives it (up to the first NUL byte).
// Invariant: an address the rule allows is either one libcurl refuses to parse (so no request is
// made), or one libcurl reads as https, or one it reads as http to a loopback host: an IPv4
// address in 127.0.0.0/8 that libcurl writes as a dotted quad, [::1], or localhost. Anything else
// would let plain HTTP leave the machine.
#include <curl/curl.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "platform/ascii.hpp"
#include "platform/http.hpp"

namespace {

struct CurlRead {
  std::string scheme;
  std::string host;
};

std::optional<CurlRead> curl_reads(const std::string& url) {
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
  if (!handle) std::abort();
  if (curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) !=
      CURLUE_OK) {
    return std::nullopt;
  }
  CurlRead read;
  for (const auto& [part, out] : {std::pair{CURLUPART_SCHEME, &read.scheme}, std::pair{CURLUPART_HOST, &read.host}}) {
    char* text = nullptr;
    if (curl_url_get(handle.get(), part, &text, 0) == CURLUE_OK && text != nullptr) *out = text;
    curl_free(text);
  }
  return read;
}

// Four decimal numbers from 0 to 255 joined by dots, no sign, no leading zero, the first 127.
bool is_loopback_dotted_quad(std::string_view host) {
  int parts = 0;
  while (parts < 4) {
    const auto dot = host.find('.');
    const std::string_view digits = host.substr(0, dot);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value > 255 ||
        (digits.size() > 1 && digits.front() == '0') || digits.front() == '+') {
      return false;
    }
    if (parts == 0 && value != 127) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  return parts == 4;
}

bool curl_sees_loopback(const std::string& host) {
  const std::string lower = brightpass::ascii_lower(host);
  return lower == "localhost" || lower == "[::1]" || is_loopback_dotted_quad(lower);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  if (!brightpass::is_allowed_url(url)) return 0;
  const auto read = curl_reads(url);
  if (!read) return 0;
  const std::string scheme = brightpass::ascii_lower(read->scheme);
  FUZZ_CHECK(scheme == "https" || scheme == "http");
  if (scheme == "http") FUZZ_CHECK(curl_sees_loopback(read->host));
  return 0;
}
