#include "platform/system_proxy.hpp"

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "platform/ascii.hpp"
#include "platform/http.hpp"

namespace brightpass {

namespace {

struct Address {
  std::string scheme;
  std::string host;
  std::string port;  // empty when the address names none
};

Address address_of(std::string_view url) {
  Address address;
  const auto separator = url.find("://");
  if (separator == std::string_view::npos) return address;
  address.scheme = ascii_lower(url.substr(0, separator));
  auto rest = url.substr(separator + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  const auto host_end = rest.starts_with('[') ? rest.find(']') + 1 : rest.find(':');
  address.host = ascii_lower(rest.substr(0, host_end));
  if (host_end < rest.size() && rest[host_end] == ':') address.port = std::string(rest.substr(host_end + 1));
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

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// Where `piece` first occurs in `text`, letters in either case.
std::size_t find_ignoring_case(std::string_view text, std::string_view piece) {
  const auto found = std::search(text.begin(), text.end(), piece.begin(), piece.end(),
                                 [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
  return found == text.end() && !piece.empty() ? std::string_view::npos
                                               : static_cast<std::size_t>(found - text.begin());
}

bool bypassed(const Address& address, std::string_view bypass_list) {
  const auto entries = split(bypass_list, "; ,\t\r\n");
  const bool loopback_too = std::find(entries.begin(), entries.end(), "<-loopback>") != entries.end();
  if (!loopback_too && is_loopback_host(address.host)) return true;
  for (const auto entry : entries) {
    if (entry == "<local>") {
      if (address.host.find_first_of(".:") == std::string::npos) return true;
    } else if (entry.find("://") != std::string_view::npos) {
      if (matches_bypass_pattern(entry, address.scheme + "://" + address.host)) return true;
    } else if (matches_bypass_pattern(entry, address.host)) {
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

bool matches_bypass_pattern(std::string_view pattern, std::string_view text) {
  const auto first_star = pattern.find('*');
  if (first_star == std::string_view::npos) return same_ignoring_case(pattern, text);
  // The piece before the first '*' must begin the text and the one after the last must end it.
  // The pieces between are looked for from left to right, each where it first occurs: an earlier
  // place never leaves less room for the pieces after it, so no place is ever tried twice.
  const auto last_star = pattern.rfind('*');
  const auto head = pattern.substr(0, first_star);
  const auto tail = pattern.substr(last_star + 1);
  if (text.size() < head.size() + tail.size() || !same_ignoring_case(head, text.substr(0, head.size())) ||
      !same_ignoring_case(tail, text.substr(text.size() - tail.size()))) {
    return false;
  }
  auto rest = text.substr(head.size(), text.size() - head.size() - tail.size());
  for (const auto piece : split(pattern.substr(first_star, last_star - first_star), "*")) {
    const auto at = find_ignoring_case(rest, piece);
    if (at == std::string_view::npos) return false;
    rest.remove_prefix(at + piece.size());
  }
  return true;
}

std::string lookup_address(std::string_view url) {
  const Address address = address_of(url);
  if (address.scheme.empty() || address.host.empty()) return {};
  std::string port = address.port;
  if (port.empty()) port = address.scheme == "https" ? "443" : address.scheme == "http" ? "80" : "";
  return address.scheme + "://" + address.host + (port.empty() ? "" : ":" + port) + "/";
}

std::optional<std::string> LookupOnce::find(const std::string& key, std::chrono::milliseconds wait, LookUp look_up) {
  std::shared_future<std::optional<std::string>> result;
  {
    std::lock_guard lock(mutex_);
    if (const auto known = results_.find(key); known != results_.end()) {
      result = known->second;
    } else {
      auto promise = std::make_shared<std::promise<std::optional<std::string>>>();
      result = promise->get_future().share();
      results_.emplace(key, result);
      try {
        // Nobody waits for the thread: a caller whose time runs out goes on without the result,
        // which stays for the next caller.
        std::thread([promise, look_up = std::move(look_up)] {
          std::optional<std::string> found;
          try {
            found = look_up();
          } catch (...) {
            found.reset();
          }
          promise->set_value(std::move(found));
        }).detach();
      } catch (...) {
        promise->set_value(std::nullopt);  // no thread: found nothing
      }
    }
  }
  if (result.wait_for(std::max(wait, std::chrono::milliseconds::zero())) != std::future_status::ready)
    return std::nullopt;
  return result.get();
}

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
