// The proxy the system is set to, for the app's own HTTP, and how the app answers a proxy that
// asks who it is. libcurl reads the usual environment variables (http_proxy, https_proxy,
// no_proxy, with any credentials written in them) by itself, which is how Linux is set; Windows
// keeps its setting elsewhere (the user's Internet settings, possibly a PAC script or automatic
// detection), which libcurl does not read.
// Threads: any thread.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace brightpass {

// The proxy for `url` from a setting as Windows writes it:
//   proxy_list:  "host:port" for every scheme, or "http=host:port;https=host:port;socks=host:port"
//                (entries split by ';' or blanks; a value may name its scheme, "http://host:port");
//   bypass_list: names and patterns with '*' ("*.example.com", "10.*"), split by ';', ',' or
//                blanks; "<local>" means every host name without a dot. Loopback hosts (as
//                is_loopback_host reads them) are always reached directly, unless the list holds
//                "<-loopback>".
// The result is the proxy as libcurl takes it ("http://host:port", "socks4://host:port"), or an
// empty text when the address is reached directly.
std::string proxy_from_setting(std::string_view url, std::string_view proxy_list, std::string_view bypass_list);

// Whether `text` matches `pattern`, in which '*' stands for any run of characters and letters
// match in either case. Takes time in proportion to the pattern's length times the text's.
bool matches_bypass_pattern(std::string_view pattern, std::string_view text);

// The proxy the system sets for `url`: as for proxy_from_setting; nothing when the system sets
// none here, so that libcurl's own reading of the environment applies. Windows: the current
// user's settings through WinHTTP, a PAC script or automatic detection first when set; that
// look-up is made once per scheme, host and port for the run, and waited for at most
// `time_left`. Elsewhere: always nothing. Loopback addresses never get here: the HTTP client
// reaches them directly.
std::optional<std::string> system_proxy_for(std::string_view url, std::chrono::milliseconds time_left);

// The part of an address that an automatic look-up is made for: "scheme://host:port/" in lower
// case, the port written out (80 for http, 443 for https when the address names none), with no
// user, path, query or fragment. Empty when the address has no scheme or host.
std::string lookup_address(std::string_view url);

// How the app answers a proxy that asks who it is (407 Proxy Authentication Required).
enum class ProxyLogin {
  // With the user name and password written in the proxy's address
  // (http://user:password@host:port), by Basic, Digest or NTLM as the proxy offers.
  FromProxyAddress,
  // As the signed-in user, with the system's own credentials, by Negotiate or else NTLM.
  SignedInUser,
};
// Windows: SignedInUser. Elsewhere: FromProxyAddress.
ProxyLogin proxy_login();

// Results of slow look-ups, each made once for the run. The first call for a key starts its
// look-up on a thread of its own; every call, the first included, waits for that result at most
// `wait` and gets nothing when it has not come by then (a later call gets it once it has).
// A look-up that throws counts as one that found nothing.
class LookupOnce {
 public:
  using LookUp = std::function<std::optional<std::string>()>;
  std::optional<std::string> find(const std::string& key, std::chrono::milliseconds wait, LookUp look_up);

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_future<std::optional<std::string>>> results_;
};

}  // namespace brightpass
