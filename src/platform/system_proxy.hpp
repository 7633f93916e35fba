// The proxy the system is set to, for the app's own HTTP. libcurl reads the usual environment
// variables (http_proxy, https_proxy, no_proxy) by itself, which is how Linux is set; Windows
// keeps its setting elsewhere (the user's Internet settings, possibly a PAC script or automatic
// detection), which libcurl does not read.
// Threads: any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brightpass {

// The proxy for `url` from a setting as Windows writes it:
//   proxy_list:  "host:port" for every scheme, or "http=host:port;https=host:port;socks=host:port"
//                (entries split by ';' or blanks; a value may name its scheme, "http://host:port");
//   bypass_list: names and patterns with '*' ("*.example.com", "10.*"), split by ';', ',' or
//                blanks; "<local>" means every host name without a dot. Loopback addresses are
//                always reached directly, unless the list holds "<-loopback>".
// The result is the proxy as libcurl takes it ("http://host:port", "socks4://host:port"), or an
// empty text when the address is reached directly.
std::string proxy_from_setting(std::string_view url, std::string_view proxy_list, std::string_view bypass_list);

// The proxy the system sets for `url`: as for proxy_from_setting; nothing when the system sets
// none here, so that libcurl's own reading of the environment applies. Windows: the current
// user's settings through WinHTTP, a PAC script or automatic detection first when set.
// Elsewhere: always nothing.
std::optional<std::string> system_proxy_for(std::string_view url);

}  // namespace brightpass
