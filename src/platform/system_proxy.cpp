#include "platform/system_proxy.hpp"

#include <algorithm>
#include <vector>

#include "platform/ascii.hpp"

namespace brightpass {

namespace {

struct Address {
  std::string scheme;
  std::string host;
};

Address address_of(std::string_view url) {
  Address address;
  const auto separator = url.find("://");
  if (separator == std::string_view::npos) return address;
  address.scheme = ascii_lower(url.substr(0, separator));
  auto rest = url.substr(separator + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  if (rest.starts_with('[')) {
    address.host = ascii_lower(rest.substr(0, rest.find(']') + 1));
  } else {
    address.host = ascii_lower(rest.substr(0, rest.find(':')));
  }
  return address;
}

std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const auto end = text.find_first_of(separators);
    if (const auto part = text.substr(0, end); !part.empty()) parts.push_back(part);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return parts;
}

// '*' stands for any run of characters; letters match in either case.
bool matches(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  if (pattern.front() == '*') {
    for (std::size_t skip = 0; skip <= text.size(); ++skip) {
      if (matches(pattern.substr(1), text.substr(skip))) return true;
    }
    return false;
  }
  return !text.empty() && ascii_lower(pattern.substr(0, 1)) == ascii_lower(text.substr(0, 1)) &&
         matches(pattern.substr(1), text.substr(1));
}

bool is_loopback(const std::string& host) {
  return host == "localhost" || host == "[::1]" || host.starts_with("127.");
}

bool bypassed(const Address& address, std::string_view bypass_list) {
  const auto entries = split(bypass_list, "; ,\t\r\n");
  const bool loopback_too = std::find(entries.begin(), entries.end(), "<-loopback>") != entries.end();
  if (!loopback_too && is_loopback(address.host)) return true;
  for (const auto entry : entries) {
    if (entry == "<local>") {
      if (address.host.find_first_of(".:") == std::string::npos) return true;
    } else if (entry.find("://") != std::string_view::npos) {
      if (matches(entry, address.scheme + "://" + address.host)) return true;
    } else if (matches(entry, address.host)) {
      return true;
    }
  }
  return false;
}

std::string with_scheme(std::string_view proxy, std::string_view default_scheme) {
  if (proxy.find("://") != std::string_view::npos) return std::string(proxy);
  return std::string(default_scheme) + "://" + std::string(proxy);
}

}  // namespace

std::string proxy_from_setting(std::string_view url, std::string_view proxy_list, std::string_view bypass_list) {
  const Address address = address_of(url);
  if (address.host.empty() || bypassed(address, bypass_list)) return {};

  std::optional<std::string_view> for_every_scheme, for_this_scheme, socks;
  for (const auto entry : split(proxy_list, "; \t\r\n")) {
    const auto equals = entry.find('=');
    if (equals == std::string_view::npos) {
      if (!for_every_scheme) for_every_scheme = entry;
      continue;
    }
    const std::string scheme = ascii_lower(entry.substr(0, equals));
    const auto value = entry.substr(equals + 1);
    if (value.empty()) continue;
    if (scheme == address.scheme && !for_this_scheme) for_this_scheme = value;
    if (scheme == "socks" && !socks) socks = value;
  }
  if (for_this_scheme) return with_scheme(*for_this_scheme, "http");
  if (for_every_scheme) return with_scheme(*for_every_scheme, "http");
  // Windows speaks SOCKS version 4 to a proxy named this way.
  if (socks) return with_scheme(*socks, "socks4");
  return {};
}

}  // namespace brightpass
