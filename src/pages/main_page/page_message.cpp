#include "pages/main_page/page_message.hpp"

#include "base/debug_text.hpp"
#include "base/overloaded.hpp"

namespace brightpass {

namespace {

std::string text(const char* name, const std::string& value) {
  return std::string(name) + "(" + debug_quoted(value) + ")";
}
std::string hidden(const char* name) { return std::string(name) + "(<hidden>)"; }
std::string flag(const char* name, bool value) { return std::string(name) + (value ? "(true)" : "(false)"); }

}  // namespace

std::string debug_string(const PageMessage& message) {
  return std::visit(
      overloaded{
          [](const WifiSsidChanged& m) { return text("WifiSsidChanged", m.value); },
          [](const WifiPasswordChanged&) { return hidden("WifiPasswordChanged"); },
          [](const ServiceEmailChanged& m) { return text("ServiceEmailChanged", m.value); },
          [](const ServicePasswordChanged&) { return hidden("ServicePasswordChanged"); },
          [](const StatusUpdated& m) { return "StatusUpdated(" + debug_string(m.news) + ")"; },
          [](const KeepValuesToggled& m) { return flag("KeepValuesToggled", m.value); },
          [](const SSOToggled& m) { return flag("SSOToggled", m.value); },
          [](const SaveButtonPressed&) { return std::string("SaveButtonPressed"); },
          [](const ClearButtonPressed&) { return std::string("ClearButtonPressed"); },
          [](const WifiSecurityUpdated& m) { return text("WifiSecurityUpdated", m.value); },
          [](const EapMethodUpdated& m) { return text("EapMethodUpdated", m.value); },
          [](const EapAuthMethodUpdated& m) { return text("EapAuthMethodUpdated", m.value); },
          [](const EapServerSideCheckUpdated& m) { return text("EapServerSideCheckUpdated", m.value); },
          [](const EapAccountIdentityChanged& m) { return text("EapAccountIdentityChanged", m.value); },
          [](const EapAccountIdentityPasswordChanged&) { return hidden("EapAccountIdentityPasswordChanged"); },
          [](const PeapIdentitySameAsServiceAccountToggled& m) {
            return flag("PeapIdentitySameAsServiceAccountToggled", m.value);
          },
          [](const SupportWebsiteButtonPressed&) { return std::string("SupportWebsiteButtonPressed"); },
          [](const EmailSupportButtonPressed&) { return std::string("EmailSupportButtonPressed"); },
          [](const ProxyConnectionTypeUpdated& m) { return text("ProxyConnectionTypeUpdated", m.value); },
          [](const ProxyAutoConfigUrlChanged& m) { return text("ProxyAutoConfigUrlChanged", m.value); },
          [](const ProxyManualAddressChanged& m) { return text("ProxyManualAddressChanged", m.value); },
          [](const ProxyManualPortChanged& m) { return text("ProxyManualPortChanged", m.value); },
      },
      message);
}

}  // namespace brightpass
