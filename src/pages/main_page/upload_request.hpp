// The snapshot of the form that an accepted Save hands to one device worker. A deep copy: later
// edits of the form never reach a running attempt. Owned by the worker's thread.
#pragma once

#include <string>

#include "main/status_channel.hpp"

namespace brightpass {

struct UploadRequest {
  std::string wifi_ssid;
  std::string wifi_password;
  std::string service_email;
  std::string service_password;
  std::string wifi_security;          // label, empty for no choice
  std::string eap_method;             // label, empty for no choice
  std::string eap_auth_method;        // label, empty for no choice
  std::string eap_server_side_check;  // label, empty for no choice
  std::string eap_account_identity;
  std::string eap_account_identity_password;
  std::string proxy_connection_type;  // label, empty for no choice
  std::string proxy_auto_config_url;
  std::string proxy_manual_address;
  std::string proxy_manual_port;
  StatusSender status_sender;  // this worker's own clone
  bool sso = false;
  bool device_flashed = false;  // false: first-device wordings; true: further-device wordings

  // Equal in every text and flag; senders are not compared.
  bool same_values(const UploadRequest& other) const;
};

}  // namespace brightpass
