#include "pages/main_page/message_handler.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/overloaded.hpp"
#include "functions/leonardo/configuration_line.hpp"
#include "platform/decimal.hpp"
#include "platform/email_address.hpp"

namespace brightpass {

namespace {

constexpr std::string_view FIELDS_NOT_FILLED = "Please make sure all fields are filled";
constexpr std::string_view INVALID_SERVICE_EMAIL = "Please enter a valid service email address";
constexpr std::string_view FIELDS_NOT_LINE_SAFE =
    "Fields cannot contain the character | or control characters such as line breaks and tabs";
constexpr std::string_view INVALID_PROXY_PORT = "The proxy port is not a valid number";

constexpr std::string_view RESTART_QUESTION =
    "An update was installed. Would you like to restart the app to apply the changes?";

constexpr std::string_view CLEARED_TITLE = "Config Cleared";
constexpr std::string_view CLEARED_TEXT = "This configuration has been cleared.";

constexpr std::string_view WEBSITE_LINK_FAILED = "Could not open support website link";
constexpr std::string_view EMAIL_LINK_FAILED = "Could not open email application";


// The first reason to refuse a Save, in the order the user should fix them.
std::optional<std::string_view> save_refusal(const MainPage& page) {
  if (page.wifi_ssid.empty()) return FIELDS_NOT_FILLED;
  if (WifiSecurity::needs_password(page.wifi_security) && page.wifi_password.empty()) return FIELDS_NOT_FILLED;
  if (page.service_email.empty() || page.service_password.empty()) return FIELDS_NOT_FILLED;
  if (ProxyConnectionType::needs_auto_config_address(page.proxy_connection_type) &&
      page.proxy_auto_config_url.empty()) {
    return FIELDS_NOT_FILLED;
  }
  if (ProxyConnectionType::needs_manual_address_and_port(page.proxy_connection_type) &&
      (page.proxy_manual_address.empty() || page.proxy_manual_port.empty())) {
    return FIELDS_NOT_FILLED;
  }
  if (!is_valid_email_address(page.service_email)) return INVALID_SERVICE_EMAIL;
  // Checked last: the device would take such a line, and the upload would still report success.
  if (!line_safe(page)) return FIELDS_NOT_LINE_SAFE;
  return std::nullopt;
}

void save(MainPage& page, PageEffects& effects) {
  if (const auto refusal = save_refusal(page)) {
    effects.show_error(*refusal);
    return;
  }
  effects.start_upload(page.build_upload_request());
  page.save_button_label = CONFIG_SAVED_LABEL;
}

// After UpdateInstalled: the new build already sits at the executable's path.
Command restart(PageEffects& effects) {
  if (auto started = effects.start_new_instance(); !started) {
    effects.report_fault(std::move(started.error()));
    return Command::None;
  }
  return Command::CloseWindow;
}

// A new status line ends the wait the previous one told of, and may tell of one of its own.
void show_status(MainPage& page, const std::string& text, std::optional<StatusWait> wait = std::nullopt) {
  page.status = text;
  page.status_wait = wait;
}

Command status_updated(MainPage& page, const WorkerNews& news, PageEffects& effects) {
  return std::visit(overloaded{
                        [&](const StatusNote& n) {
                          show_status(page, n.text);
                          return Command::None;
                        },
                        [&](const WaitBegun& n) {
                          show_status(page, n.text, StatusWait{n.length});
                          return Command::None;
                        },
                        [&](const DeviceWritten& n) {
                          if (n.first) page.device_flashed = true;
                          show_status(page, n.text);
                          return Command::None;
                        },
                        [&](const UpdateInstalled& n) {
                          // Not stored: the page keeps showing the previous status.
                          return effects.ask_question(n.text, RESTART_QUESTION) ? restart(effects) : Command::None;
                        },
                    },
                    news);
}

void port_changed(MainPage& page, const std::string& text, PageEffects& effects) {
  if (text.empty() || parse_signed_decimal<std::int16_t>(text)) {
    page.proxy_manual_port = text;
  } else {
    effects.show_error(INVALID_PROXY_PORT);
  }
}

void wifi_security_updated(MainPage& page, const std::string& label) {
  page.wifi_security = label;
  if (WifiSecurity::uses_eap_rows(page.wifi_security)) {
    page.eap_method = std::string(EapMethod::PEAP);
    page.eap_auth_method = std::string(EapAuthMethod::AUTOMATIC);
    page.eap_server_side_check = std::string(EapServerSideCheck::DEFAULT_CHECK_SERVER);
  } else {
    page.eap_method.reset();
    page.eap_auth_method.reset();
    page.eap_server_side_check.reset();
  }
}

// An unset link setting means the installation offers no such link: nothing is launched and
// nothing is reported.
void open_link(const std::optional<std::string>& uri, std::string_view failure, PageEffects& effects) {
  if (!uri) return;
  const auto launched = effects.launch_uri(*uri);
  if (!launched) {
    effects.report_fault(std::string(failure) + ": " + launched.error());
  } else if (*launched != LaunchOutcome::Launched) {
    effects.report_fault(std::string(failure));
  }
}

Command handle(MainPage& page, const PageMessage& message, PageEffects& effects, const Settings& settings) {
  // For the messages that only replace one field.
  const auto set = [](auto& field, const auto& value) {
    field = value;
    return Command::None;
  };
  return std::visit(overloaded{
                        [&](const WifiSsidChanged& m) { return set(page.wifi_ssid, m.value); },
                        [&](const WifiPasswordChanged& m) { return set(page.wifi_password, m.value); },
                        [&](const ServiceEmailChanged& m) { return set(page.service_email, m.value); },
                        [&](const ServicePasswordChanged& m) { return set(page.service_password, m.value); },
                        [&](const StatusUpdated& m) { return status_updated(page, m.news, effects); },
                        [&](const KeepValuesToggled& m) { return set(page.keep_values, m.value); },
                        [&](const SSOToggled& m) { return set(page.sso, m.value); },
                        [&](const SaveButtonPressed&) {
                          save(page, effects);
                          return Command::None;
                        },
                        [&](const ClearButtonPressed&) {
                          page.reset();
                          effects.show_notice(CLEARED_TITLE, CLEARED_TEXT);
                          return Command::None;
                        },
                        [&](const WifiSecurityUpdated& m) {
                          wifi_security_updated(page, m.value);
                          return Command::None;
                        },
                        [&](const EapMethodUpdated& m) { return set(page.eap_method, m.value); },
                        [&](const EapAuthMethodUpdated& m) { return set(page.eap_auth_method, m.value); },
                        [&](const EapServerSideCheckUpdated& m) { return set(page.eap_server_side_check, m.value); },
                        [&](const EapAccountIdentityChanged& m) {
                          page.eap_account_identity = m.value;
                          if (page.peap_identity_same_as_service_account) page.service_email = m.value;
                          return Command::None;
                        },
                        [&](const EapAccountIdentityPasswordChanged& m) {
                          page.eap_account_identity_password = m.value;
                          if (page.peap_identity_same_as_service_account) page.service_password = m.value;
                          return Command::None;
                        },
                        [&](const PeapIdentitySameAsServiceAccountToggled& m) {
                          // Turning the flag off keeps the copied account, so nothing else changes then.
                          page.peap_identity_same_as_service_account = m.value;
                          if (m.value) {
                            page.service_email = page.eap_account_identity;
                            page.service_password = page.eap_account_identity_password;
                          }
                          return Command::None;
                        },
                        [&](const SupportWebsiteButtonPressed&) {
                          open_link(settings.support_website_url, WEBSITE_LINK_FAILED, effects);
                          return Command::None;
                        },
                        [&](const EmailSupportButtonPressed&) {
                          const auto& address = settings.support_email_address;
                          open_link(address ? std::optional("mailto:" + *address) : std::nullopt, EMAIL_LINK_FAILED,
                                    effects);
                          return Command::None;
                        },
                        [&](const ProxyConnectionTypeUpdated& m) { return set(page.proxy_connection_type, m.value); },
                        [&](const ProxyAutoConfigUrlChanged& m) { return set(page.proxy_auto_config_url, m.value); },
                        [&](const ProxyManualAddressChanged& m) { return set(page.proxy_manual_address, m.value); },
                        [&](const ProxyManualPortChanged& m) {
                          port_changed(page, m.value, effects);
                          return Command::None;
                        },
                    },
                    message);
}

}  // namespace

Command update(MainPage& page, const AppMessage& message, PageEffects& effects, const Settings& settings) {
  return std::visit(overloaded{
                        [](const FocusNext&) { return Command::FocusNext; },
                        [](const FocusPrevious&) { return Command::FocusPrevious; },
                        [&](const PageMessage& m) { return handle(page, m, effects, settings); },
                    },
                    message);
}

}  // namespace brightpass
