// The rule "https only, except to loopback": any address the settings or a redirect name.
//
// Checked against libcurl's own URL parser (curl_url, default flags: the scheme written out,
// nothing guessed), on the text as a C string holds it.
// Invariant: is_allowed_url agrees with libcurl's reading both ways. An address is allowed
// exactly when libcurl reads it as https to some host, or as http to a loopback host: an IPv4
// address in 127.0.0.0/8 as libcurl writes it (a dotted quad), [::1], or localhost. An address
// libcurl cannot read, or one holding a NUL byte (libcurl would read only part of it), is refused.
#include <curl/curl.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  if (curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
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
  std::vector<std::string_view> parts;
  for (;;) {
    const auto dot = host.find('.');
    parts.push_back(host.substr(0, dot));
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  if (parts.size() != 4) return false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view digits = parts[i];
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value > 255 ||
        (digits.size() > 1 && digits.front() == '0') || (i == 0 && value != 127)) {
      return false;
    }
  }
  return true;
}

bool curl_allows(const std::string& url) {
  if (url.find('\0') != std::string::npos) return false;
  const auto read = curl_reads(url);
  if (!read || read->host.empty()) return false;
  const std::string scheme = brightpass::ascii_lower(read->scheme);
  const std::string host = brightpass::ascii_lower(read->host);
  if (scheme == "https") return true;
  return scheme == "http" && (host == "localhost" || host == "[::1]" || is_loopback_dotted_quad(host));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(brightpass::is_allowed_url(url) == curl_allows(url));
  return 0;
}
