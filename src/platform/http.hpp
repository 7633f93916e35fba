// Blocking HTTP over libcurl: one new client per request, TLS verification always on, plain
// http:// only to loopback addresses (tests, local mirrors). GET requests follow redirects under
// the same rule, never from https:// down to http://, within the same time limits, and send
// their headers only to the first address; other methods never follow one, so credentials in
// headers go nowhere but where they were addressed. A loopback address is always reached
// directly; any other goes through the proxy the system names (system_proxy.hpp), which may ask
// who the app is. Used by the update check, the update download and crash tickets.
// Threads: any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brightpass {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The limit for the reply's status and headers to arrive, and again for reading its body.
  std::chrono::milliseconds timeout = std::chrono::seconds(30);
  // A larger body fails as a body-read failure; 0 means no limit.
  std::size_t max_body_bytes = 0;
  // The certificate authorities trusted for TLS: empty for the system's own; otherwise a PEM
  // file whose authorities are trusted instead (tests that run their own TLS server).
  std::string ca_file;
};

struct HttpResponse {
  long status = 0;
  std::string content_type;  // the Content-Type header, empty when absent
  std::string body;          // bytes as received
};

enum class HttpFailure {
  NoReply,   // no connection, refused address, time-out before the headers, TLS or transport error
  BodyRead,  // the headers arrived but the body could not be read whole (time-out, too large, cut)
};

struct HttpError {
  HttpFailure kind;
  std::string message;  // the client's description; never holds header values
  long status = 0;      // with BodyRead: the status of the reply whose body failed
};

// What the client keeps of a reply's header lines, handed over one at a time as they arrive
// (line break included): the reply's Content-Type, without the blanks around it, and whether
// its headers have ended. A status line starts a new reply (after a 100 Continue or a
// redirect), which forgets what the last one said.
struct ReplyHeaders {
  std::string content_type;  // empty when absent
  bool ended = false;

  void read_line(std::string_view line);
};

// Whether the host, as libcurl writes it, is this machine: an IPv4 address in 127.0.0.0/8 as a
// dotted quad, [::1] or localhost (in any case). Any other name would go to name resolution
// (hosts file, DNS, search domains), which may lead off the machine.
bool is_loopback_host(std::string_view host);

// Whether the address may be requested: https://, or http:// to a loopback host.
bool is_allowed_url(std::string_view url);

// Whether a redirect from `from` may be followed to `to`: `to` is allowed, and a redirect never
// leads from https:// down to http://, loopback or not.
bool is_allowed_redirect(std::string_view from, std::string_view to);

std::expected<HttpResponse, HttpError> http_request(const HttpRequest& request);

}  // namespace brightpass
