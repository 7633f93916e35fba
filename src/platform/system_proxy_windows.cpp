#include "platform/system_proxy.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winhttp.h>

#include "platform/utf16_windows.hpp"

namespace brightpass {

namespace {

// WinHTTP's texts, which may be absent.
std::string utf8_or_empty(const wchar_t* text) { return text ? utf8_from_utf16(text) : std::string(); }

// WinHTTP hands out its texts to be freed with GlobalFree.
struct GlobalText {
  wchar_t* text = nullptr;
  ~GlobalText() {
    if (text) GlobalFree(text);
  }
};

// WinHTTP's own limits for a look-up are none for name resolution and a minute to connect; a PAC
// host or a detection that does not answer must not hold a request for that long.
constexpr int LOOKUP_LIMIT_MS = 10'000;

// What a PAC script or automatic detection gives for the address; nothing when neither works.
std::optional<std::string> automatic_proxy_for(const std::string& url, const std::wstring& config_url, bool detect) {
  HINTERNET session =
      WinHttpOpen(L"Brightpass", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (!session) return std::nullopt;
  WinHttpSetTimeouts(session, LOOKUP_LIMIT_MS, LOOKUP_LIMIT_MS, LOOKUP_LIMIT_MS, LOOKUP_LIMIT_MS);
  WINHTTP_AUTOPROXY_OPTIONS options{};
  if (!config_url.empty()) {
    options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = config_url.c_str();
  }
  if (detect) {
    options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  options.fAutoLogonIfChallenged = TRUE;
  WINHTTP_PROXY_INFO info{};
  std::optional<std::string> proxy;
  if (WinHttpGetProxyForUrl(session, utf16_from_utf8(url).c_str(), &options, &info)) {
    const GlobalText list{info.lpszProxy}, bypass{info.lpszProxyBypass};
    proxy = info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY
                ? proxy_from_setting(url, utf8_or_empty(list.text), utf8_or_empty(bypass.text))
                : std::string();
  }
  WinHttpCloseHandle(session);
  return proxy;
}

// Requests run on several threads and a look-up may outlive the request that started it, so the
// results live for the whole process.
LookupOnce& automatic_lookups() {
  static LookupOnce* lookups = new LookupOnce;
  return *lookups;
}

}  // namespace

ProxyLogin proxy_login() { return ProxyLogin::SignedInUser; }

std::optional<std::string> system_proxy_for(std::string_view url, std::chrono::milliseconds time_left) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return std::nullopt;
  const GlobalText config_url{config.lpszAutoConfigUrl}, list{config.lpszProxy}, bypass{config.lpszProxyBypass};
  // Windows tries the script or detection first and the fixed setting when they give nothing.
  // The look-up is made for the scheme, host and port alone, so its result holds for every
  // address there.
  if (config_url.text || config.fAutoDetect) {
    const std::string address = lookup_address(url);
    const std::wstring script = config_url.text ? config_url.text : L"";
    const bool detect = config.fAutoDetect;
    if (!address.empty()) {
      auto proxy = automatic_lookups().find(
          address, time_left, [address, script, detect] { return automatic_proxy_for(address, script, detect); });
      if (proxy) return proxy;
    }
  }
  if (list.text) return proxy_from_setting(url, utf8_or_empty(list.text), utf8_or_empty(bypass.text));
  return std::nullopt;
}

}  // namespace brightpass
