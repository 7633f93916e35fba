#include "pages/main_page/main_page.hpp"

#include <gtest/gtest.h>

#include "pages/main_page/app_message.hpp"

namespace brightpass {
namespace {

TEST(MainPage, StartsFromTheInitialValues) {
  auto [sender, receiver] = make_status_channel();
  const MainPage page(sender);
  EXPECT_EQ(page.save_button_label, "Save");
  EXPECT_EQ(page.wifi_security, "None");
  EXPECT_EQ(page.proxy_connection_type, "Direct Internet connection");
  EXPECT_EQ(page.proxy_manual_port, "80");
  EXPECT_EQ(page.eap_method, std::nullopt);
  EXPECT_EQ(page.eap_auth_method, std::nullopt);
  EXPECT_EQ(page.eap_server_side_check, std::nullopt);
  EXPECT_EQ(page.status_wait, std::nullopt);
  for (const std::string* text : {&page.wifi_ssid, &page.wifi_password, &page.service_email, &page.service_password,
                                  &page.status, &page.eap_account_identity, &page.eap_account_identity_password,
                                  &page.proxy_auto_config_url, &page.proxy_manual_address}) {
    EXPECT_EQ(*text, "");
  }
  EXPECT_FALSE(page.keep_values || page.sso || page.device_flashed || page.peap_identity_same_as_service_account);
}

MainPage filled_page(const StatusSender& sender) {
  MainPage page(sender);
  page.wifi_ssid = "Office";
  page.wifi_password = "hunter2";
  page.service_email = "enrol@example.com";
  page.service_password = "s3cret";
  page.save_button_label = "Config Saved!";
  page.status = "Writing to EEPROM";
  page.status_wait = StatusWait{std::chrono::seconds(5)};
  page.eap_account_identity = "id";
  page.eap_account_identity_password = "idpw";
  page.proxy_auto_config_url = "http://wpad/wpad.dat";
  page.proxy_manual_address = "proxy.local";
  page.proxy_manual_port = "8080";
  page.wifi_security = "EAP";
  page.eap_method = "PEAP";
  page.eap_auth_method = "MSCHAPv2";
  page.eap_server_side_check = "Do Not Check";
  page.proxy_connection_type = "Manual proxy configuration";
  page.keep_values = page.sso = page.device_flashed = page.peap_identity_same_as_service_account = true;
  return page;
}

TEST(MainPage, ResetEqualsANewPageAndKeepsTheSender) {
  auto [sender, receiver] = make_status_channel();
  MainPage page = filled_page(sender);
  page.reset();
  EXPECT_EQ(page, MainPage(sender));
  EXPECT_TRUE(page.status_sender.same_channel(sender));
  // The page's sender still keeps the channel open.
  { StatusSender gone = std::move(sender); }
  EXPECT_TRUE(page.status_sender.send(StatusNote{"still open"}));
  EXPECT_EQ(receiver.try_receive(), WorkerNews{StatusNote{"still open"}});
}

TEST(UploadRequest, CopiesEveryTextWhateverTheChoicesAndLabelsAsText) {
  auto [sender, receiver] = make_status_channel();
  MainPage page(sender);
  // The security is still "None" and the connection still direct, so neither text is in use. The
  // request must carry both all the same: choosing what applies is not done while copying.
  page.wifi_password = "typed before choosing None";
  page.proxy_manual_address = "kept for a direct connection";
  const UploadRequest request = page.build_upload_request();
  EXPECT_EQ(request.wifi_security, "None");
  EXPECT_EQ(request.eap_method, std::nullopt);
  EXPECT_EQ(request.eap_auth_method, std::nullopt);
  EXPECT_EQ(request.eap_server_side_check, std::nullopt);
  EXPECT_EQ(request.wifi_password, "typed before choosing None");
  EXPECT_EQ(request.proxy_manual_address, "kept for a direct connection");
  EXPECT_EQ(request.proxy_connection_type, "Direct Internet connection");
  EXPECT_EQ(request.proxy_manual_port, "80");
}

TEST(UploadRequest, IsADeepCopyWithItsOwnSender) {
  auto [sender, receiver] = make_status_channel();
  MainPage page = filled_page(sender);
  const UploadRequest first = page.build_upload_request();
  const UploadRequest second = page.build_upload_request();
  EXPECT_EQ(first, second);
  EXPECT_TRUE(first.status_sender.same_channel(page.status_sender));
  EXPECT_NE(&first.status_sender, &second.status_sender);
  EXPECT_EQ(first.eap_auth_method, "MSCHAPv2");
  EXPECT_TRUE(first.sso);
  EXPECT_TRUE(first.device_flashed);

  page.wifi_ssid = "Changed after Save";
  page.eap_auth_method = "Automatic";
  page.device_flashed = false;
  EXPECT_EQ(first.wifi_ssid, "Office");
  EXPECT_EQ(first.eap_auth_method, "MSCHAPv2");
  EXPECT_TRUE(first.device_flashed);

  // The worker's sender outlives the page's.
  page.reset();
  { MainPage gone = std::move(page); }
  { StatusSender gone = std::move(sender); }
  EXPECT_TRUE(first.status_sender.send(StatusNote{"Writing to EEPROM"}));
}

TEST(Labels, NoChoiceMatchesNoLabelAndTestsAreExact) {
  // An absent choice is not the same as an empty label: the second check would fail if nullopt
  // were treated as "".
  EXPECT_FALSE(is_label(std::nullopt, "EAP"));
  EXPECT_FALSE(is_label(std::nullopt, ""));
  EXPECT_TRUE(is_label(std::string("EAP"), WifiSecurity::EAP));
  EXPECT_FALSE(is_label(std::string("eap"), WifiSecurity::EAP));
  EXPECT_FALSE(is_label(std::string("EAP "), WifiSecurity::EAP));
}

TEST(Messages, DebugFormNamesTheVariantAndHidesPasswords) {
  const std::pair<AppMessage, std::string> cases[] = {
      {FocusNext{}, "FocusNext"},
      {FocusPrevious{}, "FocusPrevious"},
      {PageMessage{WifiSsidChanged{"Office"}}, "MainPage(WifiSsidChanged(\"Office\"))"},
      {PageMessage{SSOToggled{true}}, "MainPage(SSOToggled(true))"},
      {PageMessage{SaveButtonPressed{}}, "MainPage(SaveButtonPressed)"},
      {PageMessage{WifiPasswordChanged{"pw1"}}, "MainPage(WifiPasswordChanged(<hidden>))"},
      {PageMessage{ServicePasswordChanged{"pw2"}}, "MainPage(ServicePasswordChanged(<hidden>))"},
      {PageMessage{EapAccountIdentityPasswordChanged{"pw3"}}, "MainPage(EapAccountIdentityPasswordChanged(<hidden>))"},
      {PageMessage{StatusUpdated{StatusNote{"Error: \"busy\"\nretry"}}},
       "MainPage(StatusUpdated(StatusNote(\"Error: \\\"busy\\\"\\nretry\")))"},
      {PageMessage{StatusUpdated{WaitBegun{"Plug it in", std::nullopt}}},
       "MainPage(StatusUpdated(WaitBegun(\"Plug it in\")))"},
      {PageMessage{StatusUpdated{WaitBegun{"Waiting", std::chrono::seconds(3)}}},
       "MainPage(StatusUpdated(WaitBegun(\"Waiting\", 3000ms)))"},
      {PageMessage{StatusUpdated{DeviceWritten{"Done!", true}}},
       "MainPage(StatusUpdated(DeviceWritten(\"Done!\", first)))"},
      {PageMessage{StatusUpdated{DeviceWritten{"Done!", false}}},
       "MainPage(StatusUpdated(DeviceWritten(\"Done!\", further)))"},
      {PageMessage{StatusUpdated{UpdateInstalled{"Update complete"}}},
       "MainPage(StatusUpdated(UpdateInstalled(\"Update complete\")))"},
  };
  for (const auto& [message, expected] : cases) EXPECT_EQ(debug_string(message), expected);
}

}  // namespace
}  // namespace brightpass
