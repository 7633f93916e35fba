#include "functions/leonardo/configuration_line.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace brightpass {

namespace {

constexpr std::size_t FIELD_COUNT = 15;

// In the fields that take it, one space stands for an empty value: what the device's program expects.
std::string space_if_empty(const std::string& text) { return text.empty() ? std::string(" ") : text; }

std::string flag(bool value) { return value ? "1" : "0"; }

template <typename Table>
std::string code(const Table& list, const Choice& choice) {
  return std::string(1, list.code(choice));
}

// Each field as the device receives it, in the line's order. The binding names every field of
// the configuration by position, so a field added to DeviceConfiguration stops this from
// compiling until it is written here too.
std::array<std::string, FIELD_COUNT> line_fields(const DeviceConfiguration& values) {
  const auto& [wifi_ssid, wifi_password, service_email, service_password, sso, wifi_security, eap_method,
               eap_auth_method, eap_server_side_check, eap_account_identity, eap_account_identity_password,
               proxy_connection_type, proxy_auto_config_url, proxy_manual_address, proxy_manual_port] = values;
  return {
      wifi_ssid,
      space_if_empty(wifi_password),
      service_email,
      service_password,
      flag(sso),
      code(WifiSecurity::TABLE, wifi_security),
      label_or_empty(eap_method),
      code(EapAuthMethod::TABLE, eap_auth_method),
      code(EapServerSideCheck::TABLE, eap_server_side_check),
      space_if_empty(eap_account_identity),
      space_if_empty(eap_account_identity_password),
      code(ProxyConnectionType::TABLE, proxy_connection_type),
      space_if_empty(proxy_auto_config_url),
      space_if_empty(proxy_manual_address),
      space_if_empty(proxy_manual_port),
  };
}

// The line separates its fields with "|" and ends at a line break, and has no escaping. The other
// control characters (tab, escape, NUL, DEL, ...) belong to no SSID, password, address or URL a
// technician means, and what the device's program does with them is unknown.
bool keeps_the_line_shape(std::string_view field) {
  return std::none_of(field.begin(), field.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == '|' || byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace

std::string format_configuration_line(const UploadRequest& request) {
  std::string line;
  for (const std::string& field : line_fields(request)) {
    line += field;
    line += '|';
  }
  line.back() = '\n';  // the last separator becomes the line's end
  return line;
}

bool line_safe(const DeviceConfiguration& values) {
  const auto fields = line_fields(values);
  return std::all_of(fields.begin(), fields.end(), keeps_the_line_shape);
}

}  // namespace brightpass
