// The values of the form that a device receives: what the page edits, what an accepted Save hands
// to a device worker, and what the configuration line carries. Every one of them lives here once;
// the page holds them, the upload request carries a copy, and the line writes them in this order.
// Threads: a plain value; any thread that owns it.
#pragma once

#include <string>
#include <string_view>

#include "functions/leonardo/options.hpp"

namespace brightpass {

// The version of the device's own program that this line format is written for. Printed on the
// page, never read from a device.
inline constexpr std::string_view DEVICE_VERSION = "1.2.0";

// In the order of the configuration line's fields. A field added here does not compile until the
// configuration line writes it (configuration_line.cpp binds every field by position), and the
// line's safety check then covers it with every other field.
struct DeviceConfiguration {
  std::string wifi_ssid;                                                   // empty
  std::string wifi_password;                                               // secret, empty; needed by WEP and PSK
  std::string service_email;                                               // empty
  std::string service_password;                                            // secret, empty
  bool sso = false;                                                        // "This domain uses ADFS ..." ticked
  Choice wifi_security{std::string(WifiSecurity::NONE)};                   // "None"
  Choice eap_method;                                                       // no choice unless "EAP"
  Choice eap_auth_method;                                                  // no choice unless "EAP"
  Choice eap_server_side_check;                                            // no choice unless "EAP"
  std::string eap_account_identity;                                        // empty
  std::string eap_account_identity_password;                               // secret, empty
  Choice proxy_connection_type{std::string(ProxyConnectionType::DIRECT)};  // "Direct Internet connection"
  std::string proxy_auto_config_url;                                       // empty
  std::string proxy_manual_address;                                        // empty
  std::string proxy_manual_port{"80"};                                     // empty or a signed 16-bit number as typed

  bool operator==(const DeviceConfiguration&) const = default;
};

}  // namespace brightpass
