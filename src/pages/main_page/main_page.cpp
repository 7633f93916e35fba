#include "pages/main_page/main_page.hpp"

#include <tuple>
#include <utility>

namespace brightpass {

namespace {

auto values_of(const MainPage& p) {
  return std::tie(p.wifi_ssid, p.wifi_password, p.service_email, p.service_password, p.save_button_label, p.status,
                  p.eap_account_identity, p.eap_account_identity_password, p.proxy_auto_config_url,
                  p.proxy_manual_address, p.proxy_manual_port, p.wifi_security, p.eap_method, p.eap_auth_method,
                  p.eap_server_side_check, p.proxy_connection_type, p.keep_values, p.sso, p.device_flashed,
                  p.peap_identity_same_as_service_account);
}

auto values_of(const UploadRequest& r) {
  return std::tie(r.wifi_ssid, r.wifi_password, r.service_email, r.service_password, r.wifi_security, r.eap_method,
                  r.eap_auth_method, r.eap_server_side_check, r.eap_account_identity,
                  r.eap_account_identity_password, r.proxy_connection_type, r.proxy_auto_config_url,
                  r.proxy_manual_address, r.proxy_manual_port, r.sso, r.device_flashed);
}

}  // namespace

MainPage::MainPage(StatusSender sender) : status_sender(std::move(sender)) {}

void MainPage::reset() {
  StatusSender sender = std::move(status_sender);
  *this = MainPage(std::move(sender));
}

UploadRequest MainPage::build_upload_request() const {
  return UploadRequest{
      .wifi_ssid = wifi_ssid,
      .wifi_password = wifi_password,
      .service_email = service_email,
      .service_password = service_password,
      .wifi_security = label_or_empty(wifi_security),
      .eap_method = label_or_empty(eap_method),
      .eap_auth_method = label_or_empty(eap_auth_method),
      .eap_server_side_check = label_or_empty(eap_server_side_check),
      .eap_account_identity = eap_account_identity,
      .eap_account_identity_password = eap_account_identity_password,
      .proxy_connection_type = label_or_empty(proxy_connection_type),
      .proxy_auto_config_url = proxy_auto_config_url,
      .proxy_manual_address = proxy_manual_address,
      .proxy_manual_port = proxy_manual_port,
      .status_sender = status_sender,
      .sso = sso,
      .device_flashed = device_flashed,
  };
}

bool MainPage::operator==(const MainPage& other) const {
  return values_of(*this) == values_of(other) && status_sender.same_channel(other.status_sender);
}

bool UploadRequest::same_values(const UploadRequest& other) const { return values_of(*this) == values_of(other); }

}  // namespace brightpass
