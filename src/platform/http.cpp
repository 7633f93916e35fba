#include "platform/http.hpp"

#include "platform/ascii.hpp"
#include "platform/curl_library.hpp"
#include "platform/system_proxy.hpp"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>

namespace brightpass {

namespace {

constexpr int MAX_REDIRECTS = 10;

using Clock = std::chrono::steady_clock;

struct Transfer {
  const HttpRequest* request = nullptr;
  std::string body;
  ReplyHeaders headers;
  bool too_large = false;
  Clock::time_point started;  // of the whole request, redirects included
  Clock::time_point headers_at{};
  bool timed_out = false;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->request->max_body_bytes != 0 && t->body.size() + n > t->request->max_body_bytes) {
    t->too_large = true;
    return 0;  // makes curl stop with a write error
  }
  t->body.append(data, n);
  return n;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  const std::string_view line(data, n);
  t->headers.read_line(line);
  if (line == "\r\n" || line == "\n") t->headers_at = Clock::now();
  return n;
}

// Two limits of the same length: one until the reply's headers have arrived, one for the body.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  const auto now = Clock::now();
  const auto since = t->headers.ended ? t->headers_at : t->started;
  if (now - since > t->request->timeout) {
    t->timed_out = true;
    return 1;
  }
  return 0;
}

using Url = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// libcurl's own reading of an address, the one it will connect to; nothing when it cannot read
// one. The scheme must be written out: nothing is guessed.
std::optional<Url> parse_url(const CurlLibrary& api, std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  Url url(api.url(), api.url_cleanup);
  if (!url || api.url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK) return std::nullopt;
  return url;
}

std::optional<std::string> part_of(const CurlLibrary& api, const Url& url, CURLUPart part) {
  char* text = nullptr;
  if (api.url_get(url.get(), part, &text, 0) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string value(text);
  api.free(text);
  return value;
}

// Four decimal numbers from 0 to 255 without leading zeros, joined by dots: the form in which
// libcurl writes an IPv4 address it has read, whatever form it was given in.
bool is_loopback_dotted_quad(std::string_view host) {
  for (int part = 0; part < 4; ++part) {
    const auto dot = host.find('.');
    if ((part < 3) != (dot != std::string_view::npos)) return false;
    const std::string_view digits = host.substr(0, dot);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value > 255 ||
        (digits.size() > 1 && digits.front() == '0')) {
      return false;
    }
    if (part == 0 && value != 127) return false;
    host.remove_prefix(dot == std::string_view::npos ? host.size() : dot + 1);
  }
  return true;
}

bool is_allowed(const CurlLibrary& api, const Url& url) {
  const auto scheme = part_of(api, url, CURLUPART_SCHEME);
  const auto host = part_of(api, url, CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return false;
  if (*scheme == "https") return true;
  return *scheme == "http" && is_loopback_host(*host);
}

std::optional<std::string> scheme_of(const CurlLibrary& api, std::string_view text) {
  const auto parsed = parse_url(api, text);
  return parsed ? part_of(api, *parsed, CURLUPART_SCHEME) : std::nullopt;
}

}  // namespace

bool is_loopback_host(std::string_view host) {
  const std::string lower = ascii_lower(host);
  return lower == "localhost" || lower == "[::1]" || is_loopback_dotted_quad(lower);
}

void ReplyHeaders::read_line(std::string_view line) {
  if (line == "\r\n" || line == "\n") {
    ended = true;
    return;
  }
  if (line.starts_with("HTTP/")) {
    content_type.clear();
    ended = false;
    return;
  }
  const auto colon = line.find(':');
  if (colon != std::string_view::npos && ascii_lower(line.substr(0, colon)) == "content-type") {
    // A field value holds no CR, LF or NUL (RFC 9110, 5.5); a stray one inside is read as a space.
    std::string value(line.substr(colon + 1));
    std::ranges::replace_if(value, [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    const auto first = value.find_first_not_of(" \t");
    content_type = first == std::string::npos ? std::string() : value.substr(first, value.find_last_not_of(" \t") - first + 1);
  }
}

bool is_allowed_url(std::string_view url) {
  const CurlLibrary& api = curl_library();
  if (!api.load_error.empty()) return false;
  const auto parsed = parse_url(api, url);
  return parsed && is_allowed(api, *parsed);
}

bool is_allowed_redirect(std::string_view from, std::string_view to) {
  const CurlLibrary& api = curl_library();
  if (!is_allowed_url(to)) return false;
  return !(scheme_of(api, from) == "https" && scheme_of(api, to) == "http");
}

std::expected<HttpResponse, HttpError> http_request(const HttpRequest& request) {
  const CurlLibrary& api = curl_library();
  if (!api.load_error.empty()) return std::unexpected(HttpError{HttpFailure::NoReply, api.load_error});
  std::string url = request.url;
  const auto started = Clock::now();
  for (int hop = 0;; ++hop) {
    // The address is read once, and libcurl is handed that reading: what is checked is what
    // gets requested.
    const auto parsed = parse_url(api, url);
    if (!parsed || !is_allowed(api, *parsed)) {
      return std::unexpected(HttpError{HttpFailure::NoReply, "refused to connect to a non-HTTPS address"});
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(api.easy_init(), api.easy_cleanup);
    if (!curl) return std::unexpected(HttpError{HttpFailure::NoReply, "could not create an HTTP client"});

    Transfer transfer;
    transfer.request = &request;
    transfer.started = started;
    char error_text[CURL_ERROR_SIZE] = {};
    struct curl_slist* header_list = nullptr;
    if (hop == 0) {
      for (const auto& [name, value] : request.headers) header_list = api.slist_append(header_list, (name + ": " + value).c_str());
    }
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(header_list, api.slist_free_all);

    CURL* h = curl.get();
    api.easy_setopt(h, CURLOPT_CURLU, parsed->get());
    api.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // requests run on several threads
    api.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);  // followed below, each hop checked
    api.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
#ifdef _WIN32
    api.easy_setopt(h, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    // Per hop: a redirect may lead to an address the system reaches differently. This machine
    // is always reached directly: an empty proxy is libcurl's word for that, whatever the
    // environment says, so nothing addressed here (a ticket's credentials included) passes
    // through a proxy. Elsewhere, without a system setting libcurl reads the environment. The
    // look-up counts within the request's own time.
    const auto host = part_of(api, *parsed, CURLUPART_HOST);
    const auto time_left = [&] {
      return request.timeout - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    };
    if (host && is_loopback_host(*host)) {
      api.easy_setopt(h, CURLOPT_PROXY, "");
    } else if (const std::optional<std::string> proxy = system_proxy_for(url, time_left()); proxy) {
      api.easy_setopt(h, CURLOPT_PROXY, proxy->c_str());
    }
    switch (proxy_login()) {
      case ProxyLogin::FromProxyAddress:
        api.easy_setopt(h, CURLOPT_PROXYAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST | CURLAUTH_NTLM);
        break;
      case ProxyLogin::SignedInUser:
        // ":" asks libcurl for the signed-in user's own credentials, through the system.
        api.easy_setopt(h, CURLOPT_PROXYAUTH, CURLAUTH_NEGOTIATE | CURLAUTH_NTLM);
        api.easy_setopt(h, CURLOPT_PROXYUSERPWD, ":");
        break;
    }
    if (!request.ca_file.empty()) api.easy_setopt(h, CURLOPT_CAINFO, request.ca_file.c_str());
    const auto left = time_left();
    if (left <= std::chrono::milliseconds::zero()) {
      return std::unexpected(HttpError{HttpFailure::NoReply, "operation timed out"});
    }
    api.easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(left.count()));
    api.easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
    api.easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    api.easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    api.easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
    api.easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    api.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    api.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &on_progress);
    api.easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    api.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    if (request.method == "GET") {
      api.easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
      api.easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
      api.easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
      api.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }

    const CURLcode result = api.easy_perform(h);
    long status = 0;
    api.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);

    if (result != CURLE_OK) {
      std::string message = error_text[0] ? error_text : api.easy_strerror(result);
      if (transfer.timed_out) message = "operation timed out";
      if (transfer.too_large) message = "reply body too large";
      const HttpFailure kind = transfer.headers.ended && status != 0 ? HttpFailure::BodyRead : HttpFailure::NoReply;
      return std::unexpected(HttpError{kind, message, kind == HttpFailure::BodyRead ? status : 0});
    }

    if (request.method == "GET" && status >= 300 && status < 400 && hop < MAX_REDIRECTS) {
      char* location = nullptr;
      api.easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
      if (location) {
        if (!is_allowed_redirect(url, location)) {
          return std::unexpected(HttpError{HttpFailure::NoReply, is_allowed_url(location)
                                                                     ? "refused to follow a redirect from HTTPS to HTTP"
                                                                     : "refused to connect to a non-HTTPS address"});
        }
        url = location;
        continue;
      }
    }
    return HttpResponse{status, std::move(transfer.headers.content_type), std::move(transfer.body)};
  }
}

}  // namespace brightpass
