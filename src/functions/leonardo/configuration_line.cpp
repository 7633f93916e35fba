#include "functions/leonardo/configuration_line.hpp"

#include <string_view>

#include "pages/main_page/options.hpp"

namespace brightpass {

namespace {

// The device's codes are its own, not positions in the page's lists. A label matches only
// byte for byte; anything else (other case, extra spaces, no choice) gives the fallback.
char wifi_security_code(std::string_view label) {
  if (label == WifiSecurity::WEP) return '1';
  if (label == WifiSecurity::PSK) return '2';
  if (label == WifiSecurity::EAP) return '3';
  return '0';
}

char eap_auth_method_code(std::string_view label) {
  if (label == EapAuthMethod::AUTOMATIC) return '1';
  if (label == EapAuthMethod::EAP_MD5) return '2';
  if (label == EapAuthMethod::MSCHAPV2) return '3';
  return '0';
}

// The device checks the server unless told plainly not to.
char eap_server_side_check_code(std::string_view label) {
  return label == EapServerSideCheck::DO_NOT_CHECK ? '0' : '1';
}

char proxy_connection_type_code(std::string_view label) {
  if (label == ProxyConnectionType::AUTOMATIC) return '1';
  if (label == ProxyConnectionType::AUTO_DISCOVERY) return '2';
  if (label == ProxyConnectionType::MANUAL) return '3';
  return '0';
}

// In the fields that take it, one space stands for an empty value: what the device's program expects.
std::string_view space_if_empty(const std::string& text) { return text.empty() ? std::string_view(" ") : text; }

}  // namespace

std::string format_configuration_line(const UploadRequest& request) {
  std::string line;
  const auto text = [&line](std::string_view value) {
    line += value;
    line += '|';
  };
  const auto code = [&line](char value) {
    line += value;
    line += '|';
  };
  text(request.wifi_ssid);
  text(space_if_empty(request.wifi_password));
  text(request.service_email);
  text(request.service_password);
  code(request.sso ? '1' : '0');
  code(wifi_security_code(request.wifi_security));
  text(request.eap_method);
  code(eap_auth_method_code(request.eap_auth_method));
  code(eap_server_side_check_code(request.eap_server_side_check));
  text(space_if_empty(request.eap_account_identity));
  text(space_if_empty(request.eap_account_identity_password));
  code(proxy_connection_type_code(request.proxy_connection_type));
  text(space_if_empty(request.proxy_auto_config_url));
  text(space_if_empty(request.proxy_manual_address));
  line += space_if_empty(request.proxy_manual_port);
  line += '\n';
  return line;
}

}  // namespace brightpass
