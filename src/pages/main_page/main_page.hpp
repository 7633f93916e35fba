// The state of the Configuration page: every value of the form, the two texts the page shows
// back (Save caption, last status), the flags of the upload flow, and the page's status sender.
// A plain value; nothing of it is ever stored on disk.
// Threads: GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "main/status_channel.hpp"
#include "pages/main_page/options.hpp"
#include "pages/main_page/upload_request.hpp"

namespace brightpass {

inline constexpr std::string_view SAVE_LABEL = "Save";
inline constexpr std::string_view CONFIG_SAVED_LABEL = "Config Saved!";

struct MainPage {
  explicit MainPage(StatusSender sender);

  std::string wifi_ssid;                                       // empty
  std::string wifi_password;                                   // secret, empty
  std::string service_email;                                   // empty
  std::string service_password;                                // secret, empty
  std::string save_button_label{SAVE_LABEL};                   // "Save" or "Config Saved!"
  std::string status;                                          // last status text, empty
  std::string eap_account_identity;                            // empty
  std::string eap_account_identity_password;                   // secret, empty
  std::string proxy_auto_config_url;                           // empty
  std::string proxy_manual_address;                            // empty
  std::string proxy_manual_port{"80"};                         // empty or a signed 16-bit number as typed
  Choice wifi_security{std::string(WifiSecurity::NONE)};       // "None"
  Choice eap_method;                                           // no choice unless "EAP"
  Choice eap_auth_method;                                      // no choice unless "EAP"
  Choice eap_server_side_check;                                // no choice unless "EAP"
  Choice proxy_connection_type{std::string(ProxyConnectionType::DIRECT)};
  // Never used to send: each accepted Save gives its worker a clone, and this one keeps the
  // channel open for the whole run.
  StatusSender status_sender;
  bool keep_values = false;     // "Flash multiple ..." ticked
  bool sso = false;             // "This domain uses ADFS ..." ticked
  bool device_flashed = false;  // a first-device success text arrived since creation or Clear
  bool peap_identity_same_as_service_account = false;

  // Every field back to its initial value; the sender stays.
  void reset();

  UploadRequest build_upload_request() const;

  // Equal in every field; the senders must feed the same channel.
  bool operator==(const MainPage& other) const;
};

}  // namespace brightpass
