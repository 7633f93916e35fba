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

// What a PAC script or automatic detection gives for the address; nothing when neither works.
std::optional<std::string> automatic_proxy_for(std::string_view url, const wchar_t* config_url, bool detect) {
  HINTERNET session =
      WinHttpOpen(L"Brightpass", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (!session) return std::nullopt;
  WINHTTP_AUTOPROXY_OPTIONS options{};
  if (config_url) {
    options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = config_url;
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

}  // namespace

std::optional<std::string> system_proxy_for(std::string_view url) {
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!WinHttpGetIEProxyConfigForCurrentUser(&config)) return std::nullopt;
  const GlobalText config_url{config.lpszAutoConfigUrl}, list{config.lpszProxy}, bypass{config.lpszProxyBypass};
  // Windows tries the script or detection first and the fixed setting when they give nothing.
  if (config_url.text || config.fAutoDetect) {
    if (auto proxy = automatic_proxy_for(url, config_url.text, config.fAutoDetect)) return proxy;
  }
  if (list.text) return proxy_from_setting(url, utf8_or_empty(list.text), utf8_or_empty(bypass.text));
  return std::nullopt;
}

}  // namespace brightpass
