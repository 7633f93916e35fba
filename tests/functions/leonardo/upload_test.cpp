/*
 * Runs whole upload attempts against scripted port listings, a recording serial opener and
 * recorded sleeps, then compares the status texts, waits, opened ports and writes with the
 * expected ones. A status channel joins the two sides: its sender travels inside the
 * UploadRequest, while its receiver stays in the test and is read after run_upload returns.
 * Discovery pauses and the upload's own waits go through one RecordedSleeps, so a single list
 * shows their order. Two further tests stop the listener, one before the attempt and one during
 * discovery.
 */
#include "functions/leonardo/upload.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "fake_ports.hpp"
#include "functions/leonardo/configuration_line.hpp"
#include "functions/leonardo/device_discovery.hpp"
#include "pages/main_page/main_page.hpp"

namespace brightpass {
namespace {

using namespace std::chrono_literals;
using testing::Listing;
using testing::listing_failure;
using testing::usb;
using Waits = std::vector<std::chrono::milliseconds>;

// The FIRST_ texts are expected while device_flashed is false, the NEXT_ texts once it is true.
// ATTEMPT_CASES copies these strings during static initialization, which runs from top to bottom
// here, so they must stay above that table.
const std::string FIRST_PROMPT =
    "Please turn on CAPS LOCK and plug in the Brightpass Device to upload the Configuration data.";
const std::string NEXT_PROMPT = "Ensure CAPS LOCK remains on and insert the next Brightpass device to be configured.";
const std::string FIRST_DONE =
    "Done! You can now remove the Brightpass from this device and plug it in to your prepared Chromebooks.";
const std::string NEXT_DONE =
    "Done! You can now remove this Brightpass device and plug it in to your prepared Chromebooks. To configure "
    "another Brightpass device, click the \"Flash Next Brightpass Device\" button and follow the instructions.";
// Expected after a newline when opening or writing fails; errors from discovery come without it.
const std::string ADVICE =
    "Updating of the Brightpass has failed. Please remove it from this device and click the 'Config Saved!' button "
    "and follow the instructions. If you continue to see this error, please close, and reopen the app.";
const std::string WAITING_COM7 = "Waiting 3 seconds for Brightpass to register on port COM7.";

// The baseline, one pass without the device, then the device on COM7.
const std::vector<Listing> DEVICE_ON_COM7 = {std::vector{usb("COM3", "Arduino Uno")},
                                             std::vector{usb("COM3", "Arduino Uno")},
                                             std::vector{usb("COM3", "Arduino Uno"), usb("COM7", "Arduino Leonardo")}};

// The page is a local, so any hold it has on the sender ends on return and the request alone
// carries the sender on. The values also fix the length of the configuration line: the timeout
// case expects "12 of 70 bytes", so a longer password here changes that text too.
UploadRequest make_request(StatusSender sender, bool device_flashed) {
  MainPage page(std::move(sender));
  page.wifi_ssid = "Office";
  page.wifi_password = "wifi-pass";
  page.service_email = "enrol@example.com";
  page.service_password = "service-pass";
  page.wifi_security = std::string(WifiSecurity::PSK);
  page.device_flashed = device_flashed;
  return page.build_upload_request();
}

// Takes what is already queued and does not wait for more, which is enough because run_upload has
// returned by then.
std::vector<std::string> drain(StatusReceiver& receiver) {
  std::vector<std::string> texts;
  while (auto text = receiver.try_receive()) texts.push_back(std::move(*text));
  return texts;
}

// The table fills these fields by position, so their order matters. With open_error, write_error
// and bytes_taken unset, the opener succeeds and takes the whole line.
struct AttemptCase {
  std::string name;
  bool device_flashed;
  std::vector<Listing> script;
  std::optional<std::string> open_error;
  std::optional<std::string> write_error;
  std::optional<std::size_t> bytes_taken;
  std::vector<std::string> expected_texts;
  Waits expected_waits;
  std::vector<std::string> expected_opens;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const AttemptCase& c, std::ostream* os) { *os << c.name; }

// The leading colons are needed: inside brightpass, plain "testing" finds the project's own test
// helpers first.
class Attempt : public ::testing::TestWithParam<AttemptCase> {};

TEST_P(Attempt, SendsItsTextsInOrder) {
  const AttemptCase& c = GetParam();
  auto [sender, receiver] = make_status_channel();
  UploadRequest request = make_request(std::move(sender), c.device_flashed);
  // Formatted before the request is moved into run_upload, since the moved-from request could no
  // longer supply it.
  const std::string line = format_configuration_line(request);
  testing::ScriptedLister lister(c.script);
  testing::RecordingOpener opener;
  opener.open_error = c.open_error;
  opener.write_error = c.write_error;
  opener.bytes_taken = c.bytes_taken;
  testing::RecordedSleeps sleeps;

  PausingArrivals arrivals(sleeps.sleeper());

  run_upload(std::move(request), lister, arrivals, opener, sleeps.sleeper());

  EXPECT_EQ(drain(receiver), c.expected_texts);
  EXPECT_EQ(sleeps.waits, c.expected_waits);
  EXPECT_EQ(opener.record.opened, c.expected_opens);
  EXPECT_FALSE(opener.record.is_open) << "the port must be closed when the attempt ends";
  // A failed or partial write is still recorded as one call with the whole line, so WriteFails and
  // the 12-byte case belong in this branch. The other branch is for attempts that never had an
  // open port.
  if (!c.expected_opens.empty() && !c.open_error) {
    EXPECT_EQ(opener.record.writes, std::vector{line}) << "one write of the whole line";
    EXPECT_EQ(opener.record.write_limits, Waits{10s});
  } else {
    EXPECT_TRUE(opener.record.writes.empty());
  }
  // The attempt's sender is gone with the attempt: nothing keeps the channel open.
  EXPECT_EQ(receiver.receive(), std::nullopt);
}

// Take FirstDeviceWritten: the second listing equals the baseline, which costs a 20ms pause; the
// third adds COM7, which costs the 3s settling wait; 5s more pass before the write. OpenFails
// lacks the 5s, so that wait comes after opening, yet it has "Writing to EEPROM", so that text is
// sent before opening.
const AttemptCase ATTEMPT_CASES[] = {
    {"FirstDeviceWritten", false, DEVICE_ON_COM7, {}, {}, {},
     {FIRST_PROMPT, WAITING_COM7, "Writing to EEPROM", FIRST_DONE}, {20ms, 3s, 5s}, {"COM7"}},
    {"FurtherDeviceWritten", true, DEVICE_ON_COM7, {}, {}, {},
     {NEXT_PROMPT, WAITING_COM7, "Writing to EEPROM", NEXT_DONE}, {20ms, 3s, 5s}, {"COM7"}},
    {"PortNameShownAsListed", false,
     {std::vector<PortInfo>{}, std::vector{usb("/dev/ttyACM0", "Arduino Leonardo")}}, {}, {}, {},
     {FIRST_PROMPT, "Waiting 3 seconds for Brightpass to register on port /dev/ttyACM0.", "Writing to EEPROM",
      FIRST_DONE},
     {3s, 5s}, {"/dev/ttyACM0"}},
    {"TwoNewPorts", false,
     {std::vector<PortInfo>{}, std::vector{usb("COM7", "Arduino Leonardo"), usb("COM8", "Arduino Leonardo")}}, {}, {},
     {},
     {FIRST_PROMPT, "Error finding Brightpass port: Multiple USB ports found. Please unplug all but the leonardo."},
     {}, {}},
    {"ListingFails", true, {std::vector<PortInfo>{}, listing_failure()}, {}, {}, {},
     {NEXT_PROMPT, "Error finding Brightpass port: Failed to get available ports"}, {}, {}},
    {"OpenFails", false, DEVICE_ON_COM7, "Access is denied.", {}, {},
     {FIRST_PROMPT, WAITING_COM7, "Writing to EEPROM",
      "Error writing to EEPROM: Error opening serial port: Access is denied.\n" + ADVICE},
     {20ms, 3s}, {"COM7"}},
    {"WriteFails", true, DEVICE_ON_COM7, {}, "Input/output error", {},
     {NEXT_PROMPT, WAITING_COM7, "Writing to EEPROM",
      "Error writing to EEPROM: Error writing to serial port: Input/output error\n" + ADVICE},
     {20ms, 3s, 5s}, {"COM7"}},
    {"WriteDoesNotFinishInTime", false, DEVICE_ON_COM7, {}, {}, 12,
     {FIRST_PROMPT, WAITING_COM7, "Writing to EEPROM",
      "Error writing to EEPROM: Error writing to serial port: timed out after writing 12 of 70 bytes\n" + ADVICE},
     {20ms, 3s, 5s}, {"COM7"}},
};

INSTANTIATE_TEST_SUITE_P(Leonardo, Attempt, ::testing::ValuesIn(ATTEMPT_CASES),
                         [](const auto& info) { return info.param.name; });

// The parameterized cases run under the suite name "Leonardo/Attempt", so this plain "Attempt"
// suite does not clash with them.
TEST(Attempt, EndsQuietlyWhenNobodyListens) {
  auto [sender, receiver] = make_status_channel();
  // stopper() returns a callable and the second pair of parentheses calls it, so the listener has
  // gone before the attempt starts.
  receiver.stopper()();
  testing::ScriptedLister lister(DEVICE_ON_COM7);
  testing::RecordingOpener opener;
  testing::RecordedSleeps sleeps;
  PausingArrivals arrivals(sleeps.sleeper());

  run_upload(make_request(std::move(sender), false), lister, arrivals, opener, sleeps.sleeper());

  EXPECT_EQ(lister.calls, 0);
  EXPECT_TRUE(opener.record.opened.empty());
}

TEST(Attempt, StopsAfterDiscoveryWhenTheAppClosedMeanwhile) {
  auto [sender, receiver] = make_status_channel();
  testing::ScriptedLister lister(DEVICE_ON_COM7);
  // The lister is captured by reference because the hook is stored inside that same object and
  // needs its live call count.
  lister.on_list = [stop = receiver.stopper(), &lister] {
    if (lister.calls == 2) stop();  // the window closes while discovery waits
  };
  testing::RecordingOpener opener;
  testing::RecordedSleeps sleeps;
  PausingArrivals arrivals(sleeps.sleeper());

  run_upload(make_request(std::move(sender), false), lister, arrivals, opener, sleeps.sleeper());

  // Stopping does not interrupt discovery: it still makes its third listing and finds COM7, and
  // only then does the attempt end.
  EXPECT_EQ(lister.calls, 3);
  EXPECT_EQ(sleeps.waits, Waits{20ms}) << "no settling wait for a port nobody will hear of";
  EXPECT_TRUE(opener.record.opened.empty());
}

}  // namespace
}  // namespace brightpass
