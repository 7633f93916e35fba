/*
 * Drives update() with one message at a time and checks what comes back, what changed on the page
 * and which outside effects were asked for. The fixture joins a MainPage to a real status channel
 * and to a recorder that notes each effect and returns answers chosen by the test. Many tests copy
 * the page first, apply the expected change to the copy and compare whole pages, so a stray write
 * to another compared field fails too. Tables of named cases cover field edits, Save checks, port
 * texts and support links; single tests cover sequences where earlier messages matter.
 */
#include "pages/main_page/message_handler.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "worker_news_printing.hpp"

namespace brightpass {

// Failure output names the visible state; secrets are left out.
void PrintTo(const MainPage& p, std::ostream* out) {
  *out << "{ssid=\"" << p.wifi_ssid << "\" email=\"" << p.service_email << "\" label=\"" << p.save_button_label
       << "\" status=\"" << p.status << "\" security=\"" << label_or_empty(p.wifi_security) << "\" port=\""
       << p.proxy_manual_port << "\" device_flashed=" << p.device_flashed << " wait=";
  // The wait is an optional inside an optional, so there are three states to tell apart: no wait,
  // a wait with no known length, and a timed one. The outer level has to be tested first, because
  // reading length through an empty status_wait is undefined. A wait of 3s prints as 3000ms.
  if (!p.status_wait) {
    *out << "none";
  } else if (!p.status_wait->length) {
    *out << "for the device";
  } else {
    *out << p.status_wait->length->count() << "ms";
  }
  *out << "}";
}

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The expected texts are spelled out here in full and compared as whole strings, so a change of
// wording in the handler has to be repeated here or the tests fail.
constexpr const char* FILLED = "Please make sure all fields are filled";
constexpr const char* INVALID_EMAIL = "Please enter a valid service email address";
constexpr const char* NOT_LINE_SAFE = "Fields cannot contain the character | or control characters such as line breaks and tabs";
constexpr const char* BAD_PORT = "The proxy port is not a valid number";
constexpr const char* FIRST_DEVICE_DONE =
    "Done! You can now remove the Brightpass from this device and plug it in to your prepared Chromebooks.";
constexpr const char* FURTHER_DEVICE_DONE =
    "Done! You can now remove this Brightpass device and plug it in to your prepared Chromebooks. To configure "
    "another Brightpass device, click the \"Flash Next Brightpass Device\" button and follow the instructions.";
constexpr const char* FIRST_PROMPT =
    "Please turn on CAPS LOCK and plug in the Brightpass Device to upload the Configuration data.";
constexpr const char* SETTLING = "Waiting 3 seconds for Brightpass to register on port COM7.";

// The news as the workers send it.
StatusUpdated note(std::string text) { return StatusUpdated{StatusNote{std::move(text)}}; }
// A length of std::nullopt means a wait that ends with the next news and not after a known time.
// Lengths given in seconds convert to milliseconds without loss, so 3s arrives as 3000ms.
StatusUpdated wait(std::string text, std::optional<std::chrono::milliseconds> length) {
  return StatusUpdated{WaitBegun{std::move(text), length}};
}
// The flag true is what makes the page set device_flashed. The text is only shown, so the two
// helpers can carry the same sentence and still have different results.
StatusUpdated first_device_written(std::string text) { return StatusUpdated{DeviceWritten{std::move(text), true}}; }
StatusUpdated further_device_written(std::string text) {
  return StatusUpdated{DeviceWritten{std::move(text), false}};
}
// Unlike the other news, this one leads to a question to the user, and its text does not replace
// the status line.
StatusUpdated update_installed() { return StatusUpdated{UpdateInstalled{"Update complete"}}; }

// Stands in for everything a user or the desktop would answer: boxes, the launcher, the
// restart, and the start of a device worker.
class RecordingEffects final : public PageEffects {
 public:
  std::vector<std::string> errors;
  std::vector<std::pair<std::string, std::string>> notices;
  std::vector<std::pair<std::string, std::string>> questions;
  std::vector<std::string> launched_uris;
  std::vector<UploadRequest> uploads;
  std::vector<std::string> faults;
  int restarts = 0;

  // The default answer is No, so a test that sends an update must opt in before a restart can
  // happen.
  bool answer_yes = false;
  std::expected<LaunchOutcome, std::string> launch_result = LaunchOutcome::Launched;
  // A default-constructed std::expected<void, ...> holds success, so restarts succeed unless a
  // test assigns an error.
  std::expected<void, std::string> restart_result;

  // The text comes as a view that need not outlive the call; emplace_back builds a std::string
  // from it, so the record stays valid until the checks at the end of a test.
  void show_error(std::string_view text) override { errors.emplace_back(text); }
  void show_notice(std::string_view title, std::string_view text) override { notices.emplace_back(title, text); }
  bool ask_question(std::string_view title, std::string_view text) override {
    questions.emplace_back(title, text);
    return answer_yes;
  }
  // The address is recorded before the prepared result is returned, so an attempt that fails or
  // launches nothing still shows up in launched_uris.
  std::expected<LaunchOutcome, std::string> launch_uri(const std::string& uri) override {
    launched_uris.push_back(uri);
    return launch_result;
  }
  std::expected<void, std::string> start_new_instance() override {
    ++restarts;
    return restart_result;
  }
  // No worker runs here. The request is kept whole, including its status sender, so a test can
  // later look at its fields or send news through it as a worker would.
  void start_upload(UploadRequest request) override { uploads.push_back(std::move(request)); }
  // The source location is dropped, so tests compare the message alone and do not depend on where
  // in the code a fault was raised.
  void report_fault(std::string message, std::source_location) override { faults.push_back(std::move(message)); }

  // Has to name each recorder in this class. An effect added above but not here would go unnoticed
  // by the tests that expect no effects at all.
  bool nothing_happened() const {
    return errors.empty() && notices.empty() && questions.empty() && launched_uris.empty() && uploads.empty() &&
           faults.empty() && restarts == 0;
  }
};

// Gives each test a fresh page, recorder, settings and channel. Members are initialised in the
// order of their declaration, so channel_ must stay declared before page_, whose constructor takes
// the sender from it. The sender is passed without a move, which lets a test build a second page
// on the same channel.
class UpdateTest : public ::testing::Test {
 protected:
  UpdateTest() : channel_(make_status_channel()), page_(channel_.first) {}

  // Wraps a page message in the outer AppMessage. Focus messages are not page messages, so their
  // test calls update() directly.
  Command send(PageMessage message) { return update(page_, AppMessage{std::move(message)}, effects_, settings_); }

  // A form that every Save check accepts: open network, direct connection.
  void fill_accepted_form() {
    // Writes the fields directly instead of sending messages, so Save tests do not depend on the
    // edit handlers. The Wi-Fi password stays empty, which an open network allows.
    page_.wifi_ssid = "Office";
    page_.service_email = "enrol@school.example.org";
    page_.service_password = "s3cret";
  }

  // Owns the receiving end for the whole test, so news sent through any copy of the sender still
  // has somewhere to go, even once page_ has been moved from.
  std::pair<StatusSender, StatusReceiver> channel_;
  MainPage page_;
  RecordingEffects effects_;
  Settings settings_;
};

// --- Messages that replace one field and do nothing else -------------------------------------

struct FieldCase {
  // Also becomes part of the test's name through the generator at the end of each table.
  // GoogleTest accepts only letters, digits and underscores there, and names within one table must
  // be unique.
  const char* name;
  PageMessage message;
  // Applied to a copy of the starting page to build the expected page. It must describe the
  // complete change, since everything it leaves alone is expected to stay as it was.
  std::function<void(MainPage&)> expected_change;
};

// GoogleTest prints the parameter when a case fails. With this operator it shows the case name
// instead of a dump of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const FieldCase& c) { return out << c.name; }

class SingleFieldTest : public UpdateTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(SingleFieldTest, ReplacesOnlyItsField) {
  // The copy is taken before the message is sent and changed by the case itself, so the comparison
  // checks both that the field was replaced and that the others were left alone.
  MainPage expected = page_;
  GetParam().expected_change(expected);
  EXPECT_EQ(send(GetParam().message), Command::None);
  EXPECT_EQ(page_, expected);
  EXPECT_TRUE(effects_.nothing_happened());
}

// Edits are stored as typed, without trimming or checking: the spaces around the SSID stay, and an
// unfinished email raises no error until Save. The two identity cases run with the copy flag off,
// so the service account must not change. The news cases pair each kind with the text of another
// kind to show that only the kind decides.
INSTANTIATE_TEST_SUITE_P(
    Table, SingleFieldTest,
    ::testing::Values(
        FieldCase{"WifiSsid", WifiSsidChanged{"  Office 2G  "}, [](MainPage& p) { p.wifi_ssid = "  Office 2G  "; }},
        FieldCase{"WifiPassword", WifiPasswordChanged{"p w"}, [](MainPage& p) { p.wifi_password = "p w"; }},
        FieldCase{"ServiceEmail", ServiceEmailChanged{"not checked yet"},
                  [](MainPage& p) { p.service_email = "not checked yet"; }},
        FieldCase{"ServicePassword", ServicePasswordChanged{"x"}, [](MainPage& p) { p.service_password = "x"; }},
        FieldCase{"KeepValues", KeepValuesToggled{true}, [](MainPage& p) { p.keep_values = true; }},
        FieldCase{"Sso", SSOToggled{true}, [](MainPage& p) { p.sso = true; }},
        FieldCase{"EapMethod", EapMethodUpdated{"PEAP"}, [](MainPage& p) { p.eap_method = "PEAP"; }},
        FieldCase{"EapAuthMethod", EapAuthMethodUpdated{"MSCHAPv2"},
                  [](MainPage& p) { p.eap_auth_method = "MSCHAPv2"; }},
        FieldCase{"EapServerSideCheck", EapServerSideCheckUpdated{"Do Not Check"},
                  [](MainPage& p) { p.eap_server_side_check = "Do Not Check"; }},
        FieldCase{"ProxyType", ProxyConnectionTypeUpdated{"Web proxy auto-discovery"},
                  [](MainPage& p) { p.proxy_connection_type = "Web proxy auto-discovery"; }},
        FieldCase{"ProxyAutoConfigUrl", ProxyAutoConfigUrlChanged{"http://wpad/wpad.dat"},
                  [](MainPage& p) { p.proxy_auto_config_url = "http://wpad/wpad.dat"; }},
        FieldCase{"ProxyManualAddress", ProxyManualAddressChanged{"10.0.0.1"},
                  [](MainPage& p) { p.proxy_manual_address = "10.0.0.1"; }},
        FieldCase{"IdentityWithoutFlag", EapAccountIdentityChanged{"peap-user"},
                  [](MainPage& p) { p.eap_account_identity = "peap-user"; }},
        FieldCase{"IdentityPasswordWithoutFlag", EapAccountIdentityPasswordChanged{"pw"},
                  [](MainPage& p) { p.eap_account_identity_password = "pw"; }},
        FieldCase{"StatusText", note("Writing to EEPROM"), [](MainPage& p) { p.status = "Writing to EEPROM"; }},
        FieldCase{"FailureText", note("Error writing to EEPROM: Error opening serial port: busy"),
                  [](MainPage& p) { p.status = "Error writing to EEPROM: Error opening serial port: busy"; }},
        FieldCase{"FurtherDeviceText", further_device_written(FURTHER_DEVICE_DONE),
                  [](MainPage& p) { p.status = FURTHER_DEVICE_DONE; }},
        FieldCase{"FirstDeviceText", first_device_written(FIRST_DEVICE_DONE),
                  [](MainPage& p) {
                    // News of a first device changes two fields. The further-device case above
                    // carries the flag false and changes only the status.
                    p.status = FIRST_DEVICE_DONE;
                    p.device_flashed = true;
                  }},
        FieldCase{"FirstDeviceTextWithTrailingSpace", note(std::string(FIRST_DEVICE_DONE) + " "),
                  [](MainPage& p) { p.status = std::string(FIRST_DEVICE_DONE) + " "; }},
        // The kind decides, never the sentence: each of these would have fooled a text match.
        FieldCase{"NoteReadingAsTheFirstDeviceText", note(FIRST_DEVICE_DONE),
                  [](MainPage& p) { p.status = FIRST_DEVICE_DONE; }},
        FieldCase{"FurtherDeviceWithTheFirstDeviceText", further_device_written(FIRST_DEVICE_DONE),
                  [](MainPage& p) { p.status = FIRST_DEVICE_DONE; }},
        FieldCase{"FirstDeviceWithAnotherText", first_device_written("Written."),
                  [](MainPage& p) {
                    p.status = "Written.";
                    p.device_flashed = true;
                  }},
        FieldCase{"NoteReadingAsUpdateComplete", note("Update complete"),
                  [](MainPage& p) { p.status = "Update complete"; }},
        FieldCase{"WaitForTheDevice", wait(FIRST_PROMPT, std::nullopt),
                  [](MainPage& p) {
                    p.status = FIRST_PROMPT;
                    // The outer optional is set and the inner one is empty, which means waiting
                    // with no known end. Assigning std::nullopt to status_wait itself would mean
                    // no wait at all.
                    p.status_wait = StatusWait{std::nullopt};
                  }},
        FieldCase{"SettlingWait", wait(SETTLING, 3s),
                  [](MainPage& p) {
                    p.status = SETTLING;
                    p.status_wait = StatusWait{3s};
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// The moves are handed back as commands for the caller to carry out, so neither the page nor the
// effects may show any trace of them.
TEST_F(UpdateTest, FocusMessagesBecomeFocusMovesAndChangeNothing) {
  const MainPage before = page_;
  EXPECT_EQ(update(page_, AppMessage{FocusNext{}}, effects_, settings_), Command::FocusNext);
  EXPECT_EQ(update(page_, AppMessage{FocusPrevious{}}, effects_, settings_), Command::FocusPrevious);
  EXPECT_EQ(page_, before);
  EXPECT_TRUE(effects_.nothing_happened());
}

// --- Save ------------------------------------------------------------------------------------

struct SaveCase {
  const char* name;
  // Since the form is accepted before this runs, a refusal can only come from what the case
  // changes here.
  std::function<void(MainPage&)> change;  // applied to an accepted form
  const char* refusal;                    // nullptr: the Save is accepted
};

std::ostream& operator<<(std::ostream& out, const SaveCase& c) { return out << c.name; }

class SaveTest : public UpdateTest, public ::testing::WithParamInterface<SaveCase> {};

// A Save has two outcomes. A refusal shows exactly one error and leaves the page as it was; an
// accepted Save starts one upload and changes only the button caption. The copy is taken after the
// case's change, so it is the right basis for both comparisons.
TEST_P(SaveTest, RefusesWithTheFirstFailedCheckOrHandsOverTheForm) {
  fill_accepted_form();
  GetParam().change(page_);
  const MainPage before = page_;

  EXPECT_EQ(send(SaveButtonPressed{}), Command::None);

  if (GetParam().refusal != nullptr) {
    // Exactly one error is expected even if several checks would fail, because the first failed
    // check ends the Save.
    EXPECT_THAT(effects_.errors, ElementsAre(GetParam().refusal));
    EXPECT_THAT(effects_.uploads, IsEmpty());
    EXPECT_EQ(page_, before);
  } else {
    EXPECT_THAT(effects_.errors, IsEmpty());
    // A fatal check, because the next lines index the first upload and must not run on an empty
    // list.
    ASSERT_EQ(effects_.uploads.size(), 1U);
    // The request is built again from the copy taken before Save, so the worker must receive the
    // form as it stood when the button was pressed.
    EXPECT_EQ(effects_.uploads[0], before.build_upload_request());
    // The worker reports back only through this sender, so it has to belong to the page's own
    // channel; otherwise its news would never reach this page.
    EXPECT_TRUE(effects_.uploads[0].status_sender.same_channel(page_.status_sender));
    MainPage expected = before;
    expected.save_button_label = "Config Saved!";
    EXPECT_EQ(page_, expected);  // status untouched: the worker's first text follows
  }
  EXPECT_THAT(effects_.notices, IsEmpty());
  EXPECT_THAT(effects_.faults, IsEmpty());
}

// The returned lambda is stored in the table and runs much later, so it captures the pointer by
// value. That holds up because the labels passed in are string literals, which live as long as the
// program.
auto security(const char* label) {
  return [label](MainPage& p) { p.wifi_security = label; };
}

// The order of the checks is fixed: missing fields, then the email format, then characters that
// are not allowed. Cases that break two rules pin this down, such as the bad email that also holds
// a bar and must give the email error. The last check also covers fields that the current choices
// do not require, such as a Wi-Fi password on an open network. The NUL case passes the length 3,
// since a string built from the literal alone would end after "a".
INSTANTIATE_TEST_SUITE_P(
    Refused, SaveTest,
    ::testing::Values(
        SaveCase{"EverythingEmpty", [](MainPage& p) { p.reset(); }, FILLED},
        SaveCase{"EmptySsid", [](MainPage& p) { p.wifi_ssid.clear(); }, FILLED},
        SaveCase{"WepWithoutPassword", security("WEP"), FILLED},
        SaveCase{"PskWithoutPassword", security("PSK (WPA Or RSN)"), FILLED},
        SaveCase{"EmptyServiceEmail", [](MainPage& p) { p.service_email.clear(); }, FILLED},
        SaveCase{"EmptyServicePassword", [](MainPage& p) { p.service_password.clear(); }, FILLED},
        SaveCase{"AutoProxyWithoutUrl",
                 [](MainPage& p) { p.proxy_connection_type = "Automatic proxy configuration"; }, FILLED},
        SaveCase{"ManualProxyWithoutAddress",
                 [](MainPage& p) { p.proxy_connection_type = "Manual proxy configuration"; }, FILLED},
        SaveCase{"ManualProxyWithEmptiedPort",
                 [](MainPage& p) {
                   // The port starts as "80", so it has to be emptied on purpose. The address is
                   // filled in to leave the port as the only missing field.
                   p.proxy_connection_type = "Manual proxy configuration";
                   p.proxy_manual_address = "10.0.0.1";
                   p.proxy_manual_port.clear();
                 },
                 FILLED},
        SaveCase{"MissingFieldBeforeBadEmail",
                 [](MainPage& p) {
                   // Three spaces count as filled but are no valid email, so this form breaks two
                   // rules. The empty SSID must win, because missing fields are checked first.
                   p.wifi_ssid.clear();
                   p.service_email = "   ";
                 },
                 FILLED},
        SaveCase{"EmailOfThreeSpaces", [](MainPage& p) { p.service_email = "   "; }, INVALID_EMAIL},
        SaveCase{"EmailWithoutAtSign", [](MainPage& p) { p.service_email = "enrol.example.org"; }, INVALID_EMAIL},
        SaveCase{"EmailWithTrailingSpace", [](MainPage& p) { p.service_email = "enrol@example.org "; },
                 INVALID_EMAIL},
        SaveCase{"BadEmailBeforeBar", [](MainPage& p) { p.service_email = "a b|c@example.org"; }, INVALID_EMAIL},
        SaveCase{"RefusedEvenAfterAnAcceptedSave",
                 [](MainPage& p) {
                   // Starts with the caption of an earlier accepted Save. The refusal must leave
                   // it in place, since the page is compared with its state just before the press.
                   p.save_button_label = "Config Saved!";
                   p.wifi_ssid.clear();
                 },
                 FILLED},
        // The configuration line has no escaping: these would shift or cut the device's fields.
        SaveCase{"BarInSsid", [](MainPage& p) { p.wifi_ssid = "Office|Guest"; }, NOT_LINE_SAFE},
        SaveCase{"LineFeedInWifiPassword",
                 [](MainPage& p) {
                   // This security type makes the password required. The value is not empty, so it
                   // passes the first check and is refused only for its line feed.
                   p.wifi_security = "PSK (WPA Or RSN)";
                   p.wifi_password = "abc\ndef";
                 },
                 NOT_LINE_SAFE},
        SaveCase{"BarInHiddenWifiPassword", [](MainPage& p) { p.wifi_password = "a|b"; }, NOT_LINE_SAFE},
        SaveCase{"BarInValidEmail", [](MainPage& p) { p.service_email = "a|b@example.org"; }, NOT_LINE_SAFE},
        SaveCase{"CarriageReturnInServicePassword", [](MainPage& p) { p.service_password = "pw\r"; },
                 NOT_LINE_SAFE},
        SaveCase{"BarInIdentity", [](MainPage& p) { p.eap_account_identity = "|"; }, NOT_LINE_SAFE},
        SaveCase{"LineFeedInIdentityPassword", [](MainPage& p) { p.eap_account_identity_password = "\n"; },
                 NOT_LINE_SAFE},
        SaveCase{"BarInAutoConfigUrl", [](MainPage& p) { p.proxy_auto_config_url = "http://x/?a|b"; },
                 NOT_LINE_SAFE},
        SaveCase{"CarriageReturnInProxyAddress", [](MainPage& p) { p.proxy_manual_address = "proxy\r\n"; },
                 NOT_LINE_SAFE},
        // Nor does the device expect any other control character.
        SaveCase{"TabInSsid", [](MainPage& p) { p.wifi_ssid = "Office\tGuest"; }, NOT_LINE_SAFE},
        SaveCase{"TabInQuotedEmail", [](MainPage& p) { p.service_email = "\"enrol\tdesk\"@example.org"; },
                 NOT_LINE_SAFE},
        SaveCase{"EscapeInServicePassword", [](MainPage& p) { p.service_password = "pw\x1b[0m"; }, NOT_LINE_SAFE},
        SaveCase{"NulInIdentityPassword",
                 [](MainPage& p) { p.eap_account_identity_password = std::string("a\0b", 3); }, NOT_LINE_SAFE},
        SaveCase{"UnitSeparatorInProxyPort",
                 [](MainPage& p) { p.proxy_manual_port = "\x1f"; }, NOT_LINE_SAFE},
        SaveCase{"DeleteInAutoConfigUrl", [](MainPage& p) { p.proxy_auto_config_url = "http://wpad/\x7f"; },
                 NOT_LINE_SAFE}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Accepted, SaveTest,
    ::testing::Values(
        SaveCase{"OpenNetwork", [](MainPage&) {}, nullptr},
        // Bytes of characters beyond ASCII are no control characters, "\u2026" holding 0x80 included.
        SaveCase{"Utf8BeyondAscii", [](MainPage& p) { p.wifi_ssid = "Caf\u00e9 \u2026"; }, nullptr},
        SaveCase{"WepWithPassword",
                 [](MainPage& p) {
                   p.wifi_security = "WEP";
                   p.wifi_password = "12345";
                 },
                 nullptr},
        SaveCase{"EapWithEmptyPasswordAndIdentity",
                 [](MainPage& p) {
                   // EAP differs from WEP and PSK here: neither the Wi-Fi password nor the
                   // identity has to be filled in for Save to accept the form.
                   p.wifi_security = "EAP";
                   p.eap_method = "PEAP";
                   p.eap_auth_method = "Automatic";
                   p.eap_server_side_check = "Default - Check Server";
                 },
                 nullptr},
        SaveCase{"SpacesCountAsFilled",
                 [](MainPage& p) {
                   // The check for missing fields asks only whether a text is empty and does not
                   // trim it, so a single space is enough. The email is left alone because spaces
                   // there would fail the format check.
                   p.wifi_ssid = " ";
                   p.wifi_security = "PSK (WPA Or RSN)";
                   p.wifi_password = "   ";
                   p.service_password = " ";
                 },
                 nullptr},
        SaveCase{"DirectConnectionIgnoresEmptiedPort", [](MainPage& p) { p.proxy_manual_port.clear(); }, nullptr},
        SaveCase{"AutoDiscoveryNeedsNoProxyField",
                 [](MainPage& p) {
                   p.proxy_connection_type = "Web proxy auto-discovery";
                   p.proxy_manual_port.clear();
                 },
                 nullptr},
        SaveCase{"AutoProxyWithUrl",
                 [](MainPage& p) {
                   p.proxy_connection_type = "Automatic proxy configuration";
                   p.proxy_auto_config_url = "http://wpad/wpad.dat";
                 },
                 nullptr},
        SaveCase{"ManualProxy",
                 [](MainPage& p) {
                   p.proxy_connection_type = "Manual proxy configuration";
                   p.proxy_manual_address = "proxy.example.org";
                   // Save asks only that the port be filled and free of disallowed characters. A
                   // negative number passes, in line with the port field, which accepts "-1" as
                   // well.
                   p.proxy_manual_port = "-1";
                 },
                 nullptr},
        SaveCase{"QuotedEmailLocalPart", [](MainPage& p) { p.service_email = "\"it team\"@example.org"; }, nullptr},
        SaveCase{"EmailDomainLiteral", [](MainPage& p) { p.service_email = "enrol@[192.0.2.1]"; }, nullptr},
        SaveCase{"FurtherDeviceWhileSaveButtonDisabled",
                 [](MainPage& p) {
                   // update() does not look at whether the button could be pressed: a
                   // SaveButtonPressed message with a complete form starts an upload whatever
                   // these flags say. The caption already has its final value and stays the same.
                   p.device_flashed = true;
                   p.keep_values = true;
                   p.sso = true;
                   p.save_button_label = "Config Saved!";
                 },
                 nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Each Save must copy the form into its request. Edits between and after the two presses, and the
// Clear at the end, would show up in the recorded uploads if a request still referred to the page.
TEST_F(UpdateTest, TwoQuickSavesStartTwoWorkersWithTheirOwnCopies) {
  fill_accepted_form();
  send(SaveButtonPressed{});
  send(WifiSsidChanged{"Edited after the first Save"});
  send(SaveButtonPressed{});
  send(WifiSsidChanged{"Edited after the second Save"});
  send(ClearButtonPressed{});

  ASSERT_EQ(effects_.uploads.size(), 2U);
  EXPECT_EQ(effects_.uploads[0].wifi_ssid, "Office");
  EXPECT_EQ(effects_.uploads[1].wifi_ssid, "Edited after the first Save");
  EXPECT_EQ(effects_.uploads[1].service_email, "enrol@school.example.org");

  // Each worker's sender feeds the page's channel on its own, after the page is gone.
  { const MainPage dropped = std::move(page_); }
  // send() returns true while the receiver, held by the fixture, is alive. Both requests share one
  // channel, so their news comes out of the same receiver in the order it was sent.
  EXPECT_TRUE(effects_.uploads[0].status_sender.send(StatusNote{"from worker 1"}));
  EXPECT_TRUE(effects_.uploads[1].status_sender.send(StatusNote{"from worker 2"}));
  EXPECT_EQ(channel_.second.try_receive(), WorkerNews{StatusNote{"from worker 1"}});
  EXPECT_EQ(channel_.second.try_receive(), WorkerNews{StatusNote{"from worker 2"}});
}

// --- Proxy port ------------------------------------------------------------------------------

struct PortCase {
  // Holds the complete text of the field after an edit, since the message always carries the whole
  // text and not a single key.
  std::string text;
  bool accepted;
};

// The quotes make an empty text and leading or trailing spaces visible in failure output.
std::ostream& operator<<(std::ostream& out, const PortCase& c) { return out << '"' << c.text << '"'; }

class PortTest : public UpdateTest, public ::testing::WithParamInterface<PortCase> {};

// An accepted text is kept exactly as typed, so "0080" does not turn into "80". A refused one
// shows the error and leaves the former value, here the "80" of a new page.
TEST_P(PortTest, StoresOnlySigned16BitTextsAsTyped) {
  EXPECT_EQ(send(ProxyManualPortChanged{GetParam().text}), Command::None);
  if (GetParam().accepted) {
    EXPECT_EQ(page_.proxy_manual_port, GetParam().text);
    EXPECT_THAT(effects_.errors, IsEmpty());
  } else {
    EXPECT_EQ(page_.proxy_manual_port, "80");
    EXPECT_THAT(effects_.errors, ElementsAre(BAD_PORT));
  }
}

// The limits are those of a signed 16-bit number, -32768 to 32767, with the values next to them on
// both sides. The value counts and not the length: many leading zeros before 32767 pass, while a
// long row of nines must be refused and not wrap round. An empty text is accepted so that the user
// can clear the field. A leading plus is accepted too, which std::from_chars alone would refuse.
INSTANTIATE_TEST_SUITE_P(Table, PortTest,
                         ::testing::Values(PortCase{"", true}, PortCase{"8080", true}, PortCase{"32767", true},
                                         PortCase{"32768", false}, PortCase{"65535", false},
                                         PortCase{"-32768", true}, PortCase{"-32769", false}, PortCase{"-1", true},
                                         PortCase{"+80", true}, PortCase{"0080", true}, PortCase{"-0", true},
                                         PortCase{"000000000000000000000000000032767", true},
                                         PortCase{"99999999999999999999999999999999", false},
                                         PortCase{"1a", false}, PortCase{"--1", false}, PortCase{"+-1", false},
                                         PortCase{"+", false}, PortCase{"-", false}, PortCase{" 80", false},
                                         PortCase{"80 ", false}, PortCase{"8 0", false}, PortCase{"0x50", false},
                                         PortCase{"\xef\xbc\x98\xef\xbc\x90", false} /* full-width 80 */));

TEST_F(UpdateTest, TypingPort65535RefusesOnlyTheLastKeystroke) {
  send(ProxyManualPortChanged{""});
  // Each step sends the whole text so far. 6, 65, 655 and 6553 fit below 32767 and are stored;
  // 65535 does not, so it gives the single error and the field stays at 6553.
  for (const char* text : {"6", "65", "655", "6553", "65535"}) send(ProxyManualPortChanged{text});
  EXPECT_EQ(page_.proxy_manual_port, "6553");
  EXPECT_THAT(effects_.errors, ElementsAre(BAD_PORT));
}

// --- Choices and the PEAP identity -----------------------------------------------------------

TEST_F(UpdateTest, ChoosingEapResetsItsThreeChoicesAndLeavingEapClearsThem) {
  // Reads the page anew on each call, so the same lambda shows the choices after each message.
  const auto eap_choices = [this] {
    return std::vector<std::optional<std::string>>{page_.eap_method, page_.eap_auth_method,
                                                   page_.eap_server_side_check};
  };
  const std::vector<std::optional<std::string>> defaults{"PEAP", "Automatic", "Default - Check Server"};
  const std::vector<std::optional<std::string>> none{std::nullopt, std::nullopt, std::nullopt};

  send(WifiSecurityUpdated{"EAP"});
  EXPECT_EQ(page_.wifi_security, "EAP");
  EXPECT_EQ(eap_choices(), defaults);

  // Moves two choices away from their defaults before leaving EAP. Without this, the later check
  // could not tell a reset from choices that were merely remembered.
  send(EapAuthMethodUpdated{"EAP-MD5"});
  send(EapServerSideCheckUpdated{"Do Not Check"});
  send(WifiSecurityUpdated{"WEP"});
  EXPECT_EQ(page_.wifi_security, "WEP");
  EXPECT_EQ(eap_choices(), none);

  send(WifiSecurityUpdated{"EAP"});
  EXPECT_EQ(eap_choices(), defaults);  // not the earlier choices

  send(EapAuthMethodUpdated{"MSCHAPv2"});
  send(WifiSecurityUpdated{"EAP"});  // choosing EAP again resets too
  EXPECT_EQ(eap_choices(), defaults);

  send(WifiSecurityUpdated{"None"});
  EXPECT_EQ(eap_choices(), none);
  EXPECT_TRUE(effects_.nothing_happened());
}

// Only the type changes; the fields of the other proxy types keep their texts, so a user who
// switches back finds them again.
TEST_F(UpdateTest, ProxyTypeChangeKeepsEnteredProxyFields) {
  send(ProxyConnectionTypeUpdated{"Manual proxy configuration"});
  send(ProxyManualAddressChanged{"proxy"});
  send(ProxyManualPortChanged{"3128"});
  send(ProxyAutoConfigUrlChanged{"http://pac"});
  send(ProxyConnectionTypeUpdated{"Direct Internet connection"});
  EXPECT_EQ(page_.proxy_manual_address, "proxy");
  EXPECT_EQ(page_.proxy_manual_port, "3128");
  EXPECT_EQ(page_.proxy_auto_config_url, "http://pac");
}

// Follows the flag through its whole life: off, switched on, on during edits, and off again.
// Copying runs only from the identity to the service account, and the last writer wins while the
// flag is on.
TEST_F(UpdateTest, PeapIdentityIsCopiedToTheServiceAccountWhileTheFlagIsSet) {
  send(ServiceEmailChanged{"old@example.org"});
  send(ServicePasswordChanged{"old"});
  send(EapAccountIdentityChanged{"peap@example.org"});
  send(EapAccountIdentityPasswordChanged{"peap-pw"});
  // With the flag still off, the identity edits above must not have reached the account. The old
  // values differ from the new ones so that a copy would be seen.
  EXPECT_EQ(page_.service_email, "old@example.org");

  send(PeapIdentitySameAsServiceAccountToggled{true});  // overwrites at once
  EXPECT_TRUE(page_.peap_identity_same_as_service_account);
  EXPECT_EQ(page_.service_email, "peap@example.org");
  EXPECT_EQ(page_.service_password, "peap-pw");

  send(EapAccountIdentityChanged{"p"});  // every keystroke rewrites
  EXPECT_EQ(page_.service_email, "p");
  send(EapAccountIdentityChanged{"pe"});
  EXPECT_EQ(page_.service_email, "pe");
  send(EapAccountIdentityPasswordChanged{"x"});
  EXPECT_EQ(page_.service_password, "x");

  send(ServiceEmailChanged{"direct@example.org"});  // direct edits are accepted ...
  EXPECT_EQ(page_.service_email, "direct@example.org");
  EXPECT_EQ(page_.eap_account_identity, "pe");  // ... and never flow back
  send(EapAccountIdentityChanged{"pea"});       // ... until the next identity edit
  EXPECT_EQ(page_.service_email, "pea");

  send(PeapIdentitySameAsServiceAccountToggled{false});  // keeps the copied account
  EXPECT_EQ(page_.service_email, "pea");
  EXPECT_EQ(page_.service_password, "x");
  // With the flag off again, an identity edit no longer reaches the account, which keeps the "pea"
  // copied last.
  send(EapAccountIdentityChanged{"peap"});
  EXPECT_EQ(page_.service_email, "pea");
  EXPECT_TRUE(effects_.nothing_happened());
}

// --- Status texts and the restart ------------------------------------------------------------

TEST_F(UpdateTest, UpdateCompleteAnsweredNoKeepsThePreviousStatus) {
  // Gives the page a status and a wait of its own, so the comparison at the end would reveal an
  // update that replaced or cleared either of them.
  send(wait("Writing to EEPROM", 5s));
  const MainPage before = page_;

  EXPECT_EQ(send(update_installed()), Command::None);

  const std::pair<std::string, std::string> question{
      "Update complete", "An update was installed. Would you like to restart the app to apply the changes?"};
  EXPECT_THAT(effects_.questions, ElementsAre(question));
  EXPECT_EQ(effects_.restarts, 0);
  EXPECT_EQ(page_, before);
}

TEST_F(UpdateTest, UpdateCompleteAnsweredYesRestartsAndClosesTheWindow) {
  send(wait("Writing to EEPROM", 5s));
  const MainPage before = page_;
  effects_.answer_yes = true;

  // The window is told to close only after the new instance has started. The page itself stays
  // unchanged, as the command alone carries the decision.
  EXPECT_EQ(send(update_installed()), Command::CloseWindow);

  EXPECT_EQ(effects_.questions.size(), 1U);
  EXPECT_EQ(effects_.restarts, 1);
  EXPECT_THAT(effects_.faults, IsEmpty());
  EXPECT_EQ(page_, before);
}

TEST_F(UpdateTest, FailedRestartIsReportedAsAFaultAndTheWindowStaysOpen) {
  send(wait("Writing to EEPROM", 5s));
  const MainPage before = page_;
  effects_.answer_yes = true;
  // The user agrees but the new process cannot be started. Closing the window now would leave the
  // user with no running app, so the command must be None and the error text is passed on
  // unchanged as a fault.
  effects_.restart_result = std::unexpected(std::string("Failed to start updated process: No such file or directory"));

  EXPECT_EQ(send(update_installed()), Command::None);

  EXPECT_EQ(effects_.restarts, 1);
  EXPECT_THAT(effects_.faults, ElementsAre("Failed to start updated process: No such file or directory"));
  EXPECT_EQ(page_, before);
}

// Once set, the flag survives both an error text and news of a further device, whose false means
// "not the first" and does not reset it.
TEST_F(UpdateTest, DeviceFlashedStaysSetThroughLaterTexts) {
  send(first_device_written(FIRST_DEVICE_DONE));
  send(note("Error writing to EEPROM: gone"));
  send(further_device_written(FURTHER_DEVICE_DONE));
  EXPECT_TRUE(page_.device_flashed);
  EXPECT_EQ(page_.status, FURTHER_DEVICE_DONE);
}

// Clear does not stop an upload that is already running, so its news can arrive on a page that has
// been reset. The news is applied as usual: the flag is set and the status shown, while the
// caption stays at the "Save" that Clear restored.
TEST_F(UpdateTest, FirstDeviceTextArrivingAfterClearSetsDeviceFlashedUnderTheSaveCaption) {
  fill_accepted_form();
  send(SaveButtonPressed{});
  ASSERT_EQ(page_.save_button_label, "Config Saved!");
  send(ClearButtonPressed{});
  send(first_device_written(FIRST_DEVICE_DONE));

  EXPECT_TRUE(page_.device_flashed);
  EXPECT_EQ(page_.save_button_label, "Save");
  EXPECT_EQ(page_.status, FIRST_DEVICE_DONE);
}

// A wait lasts until the next news that the status line shows; an update's question is not
// such news. The news of one attempt, in its order.
TEST_F(UpdateTest, TheStatusWaitIsTheOneTheShownStatusTellsOf) {
  // Sends one piece of news and returns a copy of the wait, so each line below reads as news and
  // the state it leaves. The page is not reset in between, so the order of these lines matters.
  const auto wait_after = [this](StatusUpdated news) {
    send(std::move(news));
    return page_.status_wait;
  };
  EXPECT_EQ(wait_after(wait(FIRST_PROMPT, std::nullopt)), StatusWait{std::nullopt});
  EXPECT_EQ(wait_after(wait(SETTLING, 3s)), StatusWait{3s});
  // The recorder answers No by default, so the status line still shows the settling text and its
  // 3s wait must remain.
  EXPECT_EQ(wait_after(update_installed()), StatusWait{3s});
  EXPECT_EQ(wait_after(wait("Writing to EEPROM", 5s)), StatusWait{5s});
  EXPECT_EQ(wait_after(first_device_written(FIRST_DEVICE_DONE)), std::nullopt);
  EXPECT_EQ(wait_after(wait(FIRST_PROMPT, std::nullopt)), StatusWait{std::nullopt});
  // An error arrives as a plain note, which carries no wait. It must end the open-ended wait
  // before it, or the page would go on waiting beside an error text.
  EXPECT_EQ(wait_after(note("Error finding Brightpass port: Failed to get available ports")), std::nullopt);
  EXPECT_EQ(page_.status, "Error finding Brightpass port: Failed to get available ports");
}

// --- Clear -----------------------------------------------------------------------------------

TEST_F(UpdateTest, ClearResetsEverythingButTheSenderAndShowsItsNotice) {
  fill_accepted_form();
  send(WifiSecurityUpdated{"EAP"});
  send(EapAccountIdentityChanged{"id"});
  send(ProxyConnectionTypeUpdated{"Manual proxy configuration"});
  // Empties the port so that Clear has to bring back the starting "80" and cannot pass by simply
  // leaving the field alone.
  send(ProxyManualPortChanged{""});
  send(KeepValuesToggled{true});
  send(SSOToggled{true});
  send(PeapIdentitySameAsServiceAccountToggled{true});
  send(SaveButtonPressed{});
  send(wait(SETTLING, 3s));
  send(first_device_written(FIRST_DEVICE_DONE));

  EXPECT_EQ(send(ClearButtonPressed{}), Command::None);

  // Compares with a new page built on the same sender, so the starting values are not listed again
  // here. A field added to the page is covered only if the steps above move it away from its
  // starting value.
  EXPECT_EQ(page_, MainPage(channel_.first));
  EXPECT_THAT(effects_.notices, ElementsAre(std::pair<std::string, std::string>(
                                    "Config Cleared", "This configuration has been cleared.")));
  EXPECT_THAT(effects_.questions, IsEmpty());
}

// --- Support links ---------------------------------------------------------------------------

struct LinkCase {
  // One press of a support button, with the settings in force, the launcher's prepared answer and
  // the addresses and faults that must follow. Both lists are compared in full, so an empty one
  // means that nothing of that kind may happen.
  const char* name;
  PageMessage message;
  std::optional<std::string> website;
  std::optional<std::string> email;
  std::expected<LaunchOutcome, std::string> launch_result;
  std::vector<std::string> expected_uris;
  std::vector<std::string> expected_faults;
};

std::ostream& operator<<(std::ostream& out, const LinkCase& c) { return out << c.name; }

class LinkTest : public UpdateTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkTest, OpensTheLinkOrReportsAFault) {
  // The settings are filled in before the press, and both addresses are usually set, so a button
  // that used the wrong one would show up in launched_uris.
  settings_.support_website_url = GetParam().website;
  settings_.support_email_address = GetParam().email;
  effects_.launch_result = GetParam().launch_result;
  const MainPage before = page_;

  EXPECT_EQ(send(GetParam().message), Command::None);

  EXPECT_EQ(effects_.launched_uris, GetParam().expected_uris);
  EXPECT_EQ(effects_.faults, GetParam().expected_faults);
  EXPECT_THAT(effects_.errors, IsEmpty());
  EXPECT_EQ(page_, before);
}

const std::string WEBSITE = "https://support.example.org/brightpass";
// Has to be a std::string, because the table joins it to a literal: "mailto:" + ADDRESS would not
// compile with two character pointers.
const std::string ADDRESS = "help@example.org";
const std::expected<LaunchOutcome, std::string> LAUNCHED = LaunchOutcome::Launched;
// The launcher reported no error but opened nothing either. This is a value and not an error, so
// it has no reason text, unlike FAILED below.
const std::expected<LaunchOutcome, std::string> NOTHING = LaunchOutcome::NothingLaunched;
const std::expected<LaunchOutcome, std::string> FAILED = std::unexpected(std::string("no handler for scheme"));

// Each button has four outcomes. A launch leaves no fault; nothing launched gives the plain
// sentence; a launcher error adds a colon and its reason to the same sentence. With the address
// unset, the press does nothing: no launch is tried and no fault is reported.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkTest,
    ::testing::Values(
        LinkCase{"WebsiteLaunched", SupportWebsiteButtonPressed{}, WEBSITE, ADDRESS, LAUNCHED, {WEBSITE}, {}},
        LinkCase{"WebsiteNothingLaunched", SupportWebsiteButtonPressed{}, WEBSITE, ADDRESS, NOTHING, {WEBSITE},
                 {"Could not open support website link"}},
        LinkCase{"WebsiteLauncherFailed", SupportWebsiteButtonPressed{}, WEBSITE, ADDRESS, FAILED, {WEBSITE},
                 {"Could not open support website link: no handler for scheme"}},
        LinkCase{"WebsiteUnset", SupportWebsiteButtonPressed{}, std::nullopt, ADDRESS, LAUNCHED, {}, {}},
        LinkCase{"EmailLaunched", EmailSupportButtonPressed{}, WEBSITE, ADDRESS, LAUNCHED, {"mailto:" + ADDRESS}, {}},
        LinkCase{"EmailNothingLaunched", EmailSupportButtonPressed{}, WEBSITE, ADDRESS, NOTHING,
                 {"mailto:" + ADDRESS}, {"Could not open email application"}},
        LinkCase{"EmailLauncherFailed", EmailSupportButtonPressed{}, WEBSITE, ADDRESS, FAILED, {"mailto:" + ADDRESS},
                 {"Could not open email application: no handler for scheme"}},
        LinkCase{"EmailUnset", EmailSupportButtonPressed{}, WEBSITE, std::nullopt, LAUNCHED, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brightpass
