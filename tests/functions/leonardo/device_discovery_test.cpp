/*
 * Runs device discovery against scripted port listings and recorded pauses, so that no hardware or
 * real waiting is involved. Each row of the table gives the listings in the order they are
 * answered, the port name or error expected, and how many pauses discovery may make. One
 * parameterized test plays a row and checks all three results: the answer, the number of listings
 * and the pauses. A separate test calls the port filter directly with non-ASCII descriptions.
 */
#include "functions/leonardo/device_discovery.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "fake_ports.hpp"

namespace brightpass {
namespace {

using namespace std::chrono_literals;
using testing::Listing;
using testing::listing_failure;
using testing::other_kind;
using testing::usb;

struct DiscoveryCase {
  std::string name;
  // A row that ends in a port holds empty_passes + 2 listings: the baseline, the passes without a
  // find, and the pass that finds it.
  std::vector<Listing> script;  // the baseline listing first, then one per pass
  std::expected<std::string, std::string> expected;
  int empty_passes;  // passes that found nothing new, each followed by one pause
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const DiscoveryCase& c, std::ostream* os) { *os << c.name; }

class Discovery : public ::testing::TestWithParam<DiscoveryCase> {};

TEST_P(Discovery, FindsTheOneNewQualifyingPort) {
  const DiscoveryCase& c = GetParam();
  testing::ScriptedLister lister(c.script);
  testing::RecordedSleeps sleeps;

  EXPECT_EQ(find_device_port(lister, sleeps.sleeper()), c.expected);

  // Catches discovery that stops before the script is used up; asking for more than the script
  // holds already fails inside the lister.
  EXPECT_EQ(lister.calls, static_cast<int>(c.script.size()));
  // Comparing the whole list checks both number and length: two empty passes must give exactly
  // {20ms, 20ms}. It also shows that there is no pause after the baseline or after the pass that
  // decides.
  EXPECT_EQ(sleeps.waits, std::vector<std::chrono::milliseconds>(static_cast<std::size_t>(c.empty_passes), 20ms));
}

// These constants must stay above the table: namespace-scope objects in one source file are
// initialized in order of definition, and the rows copy them.
const PortInfo UNO = usb("/dev/ttyACM0", "Arduino Uno");
const PortInfo BUILT_IN = other_kind("/dev/ttyS0", PortKind::Other);
const std::string MULTIPLE = "Multiple USB ports found. Please unplug all but the leonardo.";
// The scripted failure carries a different text, so the rows that expect this one also check that
// discovery reports its own message and not the lister's.
const std::string LISTING_FAILED = "Failed to get available ports";

// The baseline holds only ports that qualified at the start, which is why a port that gains a
// description, or changes from bootloader to device, counts as new under its old name. It is also
// not updated later: COM3, unplugged and plugged back, stays ignored until COM8 appears. Two new
// qualifying ports in one pass are an error, while a bootloader next to the device is not counted.
const DiscoveryCase DISCOVERY_CASES[] = {
    {"DeviceAppearsAfterEmptyPasses",
     {std::vector{BUILT_IN, UNO}, std::vector{BUILT_IN, UNO}, std::vector{BUILT_IN, UNO},
      std::vector{BUILT_IN, UNO, usb("/dev/ttyACM1", "Arduino Leonardo")}},
     "/dev/ttyACM1",
     2},
    {"DeviceAlreadyPresentIsNeverTheAnswer",
     {std::vector{usb("COM3", "Arduino Leonardo")}, std::vector{usb("COM3", "Arduino Leonardo")},
      std::vector{usb("COM3", "Arduino Leonardo"), usb("COM4", "Arduino Leonardo")}},
     "COM4",
     1},
    {"BootloaderInAnyCaseIsPassedOver",
     {std::vector<PortInfo>{}, std::vector{usb("COM5", "Arduino Leonardo bootloader")},
      std::vector{usb("COM5", "BOOTLOADER")}, std::vector{usb("COM5", "Leonardo BootLoader (COM5)")},
      std::vector{usb("COM6", "Arduino Leonardo")}},
     "COM6",
     3},
    {"BootloaderBesideTheDeviceInOnePass",
     {std::vector<PortInfo>{}, std::vector{usb("COM5", "Bootloader"), usb("COM6", "Brightpass")}},
     "COM6",
     0},
    {"NonUsbPortsAndUsbPortsWithoutDescriptionNeverQualify",
     {std::vector<PortInfo>{},
      std::vector{other_kind("COM1", PortKind::Pci), other_kind("COM2", PortKind::Bluetooth),
                  other_kind("COM3", PortKind::Other), usb("COM4", std::nullopt)},
      std::vector{usb("COM9", "Arduino Leonardo")}},
     "COM9",
     1},
    {"TwoNewPortsInOnePass",
     {std::vector{UNO}, std::vector{UNO, usb("/dev/ttyACM1", "Arduino Leonardo"), usb("/dev/ttyACM2", "Arduino Micro")}},
     std::unexpected(MULTIPLE),
     0},
    {"NamesDifferingOnlyInCaseAreDifferentPorts",
     {std::vector{usb("COM3", "Arduino Leonardo")}, std::vector{usb("com3", "Arduino Leonardo")}},
     "com3",
     0},
    {"PortThatStartsToQualifyIsNew",
     {std::vector{usb("/dev/ttyACM0", std::nullopt)}, std::vector{usb("/dev/ttyACM0", std::nullopt)},
      std::vector{usb("/dev/ttyACM0", "Arduino Leonardo")}},
     "/dev/ttyACM0",
     1},
    {"BootloaderPortThatComesBackAsTheDevice",
     {std::vector{usb("COM7", "Leonardo bootloader")}, std::vector{usb("COM7", "Arduino Leonardo")}},
     "COM7",
     0},
    {"DeviceUnpluggedAndPluggedBackUnderItsNameIsStillIgnored",
     {std::vector{usb("COM3", "Arduino Leonardo")}, std::vector<PortInfo>{}, std::vector{usb("COM3", "Arduino Leonardo")},
      std::vector{usb("COM3", "Arduino Leonardo"), usb("COM8", "Arduino Leonardo")}},
     "COM8",
     2},
    {"BaselinePortLeavingDoesNotBlockTheNewOne",
     {std::vector{UNO}, std::vector{usb("/dev/ttyACM1", "Arduino Leonardo")}},
     "/dev/ttyACM1",
     0},
    {"ListingFailsAtTheBaseline", {listing_failure()}, std::unexpected(LISTING_FAILED), 0},
    {"ListingFailsInALaterPass",
     {std::vector{UNO}, std::vector{UNO}, listing_failure()},
     std::unexpected(LISTING_FAILED),
     1},
};

// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Leonardo, Discovery, ::testing::ValuesIn(DISCOVERY_CASES),
                         [](const auto& info) { return info.param.name; });

TEST(Qualifies, DescriptionWithNonAsciiLettersAroundBootloaderIsStillABootloader) {
  // The multi-byte letters on both sides must not disturb the search for the word in any case.
  EXPECT_FALSE(qualifies(usb("COM3", "\u00c9TAT BOOTLOADER \u00c4")));
  // Only case is folded: an O with an umlaut is not an O, so this is a different word and the port
  // qualifies.
  EXPECT_TRUE(qualifies(usb("COM3", "\u00c9TAT B\u00d6OTLOADER")));
}

}  // namespace
}  // namespace brightpass
