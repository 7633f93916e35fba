/*
 * Drives find_device_port with scripted port listings and checks which port it returns and how
 * long it waits between listings. The first listing is the baseline, and each later one is a pass
 * that looks for a qualifying port which did not qualify at the baseline. One suite uses
 * PausingArrivals and records its pauses; the other scripts the notices and records the limit
 * given to each wait. No test needs a real device or real time.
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

// A script that gets past the baseline holds empty_passes + 2 listings: the baseline, the empty
// passes and the pass that ends the search. DeviceAppearsAfterEmptyPasses has 4 listings and 2
// empty passes.
struct DiscoveryCase {
  std::string name;
  std::vector<Listing> script;  // the baseline listing first, then one per pass
  std::expected<std::string, std::string> expected;
  int empty_passes;  // passes that found nothing new, each followed by one pause
};

// Where the system gives no notices, discovery keeps the pace of a pass every 20 ms.

void PrintTo(const DiscoveryCase& c, std::ostream* os) { *os << c.name; }

class Discovery : public ::testing::TestWithParam<DiscoveryCase> {};

TEST_P(Discovery, FindsTheOneNewQualifyingPort) {
  const DiscoveryCase& c = GetParam();
  testing::ScriptedLister lister(c.script);
  // Declared before arrivals, so that it outlives the object whose pauses it records.
  testing::RecordedSleeps sleeps;
  PausingArrivals arrivals(sleeps.sleeper());

  EXPECT_EQ(find_device_port(lister, arrivals), c.expected);

  // Every scripted listing was asked for and none beyond them, so the search stops at the first
  // result or failure.
  EXPECT_EQ(lister.calls, static_cast<int>(c.script.size()));
  // With a count of 0 this is an empty list: there is no pause before the first pass, nor after
  // the one that ends the search.
  EXPECT_EQ(sleeps.waits, std::vector<std::chrono::milliseconds>(static_cast<std::size_t>(c.empty_passes), 20ms));
}

// Objects in one source file are initialised in the order they are defined. The case table copies
// these, so they must stay above it.
const PortInfo UNO = usb("/dev/ttyACM0", "Arduino Uno");
const PortInfo BUILT_IN = other_kind("/dev/ttyS0", PortKind::Other);
const std::string MULTIPLE = "Multiple USB ports found. Please unplug all but the leonardo.";
const std::string LISTING_FAILED = "Failed to get available ports";

// A port qualifies if it is a USB port whose description is present and does not contain
// "bootloader" in any case. The baseline rules out just the names that qualified in it: COM7,
// listed there as a bootloader, is returned once its description changes, whereas COM3, listed
// there as a device, stays ignored even after it was unplugged. An empty vector is a successful
// listing without ports, unlike listing_failure().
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

INSTANTIATE_TEST_SUITE_P(Leonardo, Discovery, ::testing::ValuesIn(DISCOVERY_CASES),
                         [](const auto& info) { return info.param.name; });

using Limits = std::vector<std::chrono::milliseconds>;

// The count must not be negative, as the cast would turn it into a huge size.
Limits repeated(std::chrono::milliseconds limit, int times) { return Limits(static_cast<std::size_t>(times), limit); }

// The left list is taken by value, so neither operand changes. Both are standard vectors, so
// argument-dependent lookup does not search this namespace; the operator must be visible where it
// is used.
Limits operator+(Limits a, const Limits& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each false is a wait that ran to its limit without a notice. The parentheses matter: they ask
// for a number of elements, where braces would list the elements themselves.
std::vector<bool> silence(int waits) { return std::vector<bool>(static_cast<std::size_t>(waits), false); }

std::vector<bool> operator+(std::vector<bool> a, const std::vector<bool>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The gaps after a notice whose pass found nothing: from 20 ms, each twice the one before.
Limits follow_ups(int count) {
  // follow_ups(3) gives 20, 40 and 80 ms, and a count of 0 gives an empty list.
  Limits gaps;
  for (std::chrono::milliseconds gap = 20ms; static_cast<int>(gaps.size()) < count; gap *= 2) gaps.push_back(gap);
  return gaps;
}

// Both lists have one entry per wait and so must be equally long.
struct PacingCase {
  std::string name;
  std::vector<bool> notices;  // the answer of each wait: a notice, or none within the limit
  Limits expected_limits;     // what each wait was allowed
};

void PrintTo(const PacingCase& c, std::ostream* os) { *os << c.name; }

class NoticePacing : public ::testing::TestWithParam<PacingCase> {};

// Every wait ends in a listing; the device shows up in the listing after the last wait.
TEST_P(NoticePacing, ListsAfterEveryWaitAndWaitsLongOnlyWithoutARecentNotice) {
  const PacingCase& c = GetParam();
  // One listing for the baseline, one for the pass before the first wait and one after each wait
  // but the last, all without the device. With 3 waits that makes 4, and the device comes in the
  // fifth.
  std::vector<Listing> script(c.notices.size() + 1, std::vector{UNO});
  script.push_back(std::vector{UNO, usb("/dev/ttyACM1", "Arduino Leonardo")});
  testing::ScriptedLister lister(script);
  testing::ScriptedArrivals arrivals(c.notices);

  EXPECT_EQ(find_device_port(lister, arrivals), "/dev/ttyACM1");

  // Comparing the whole list checks the number of waits too. In
  // NoticeDuringFollowUpsStartsThemAgain the first notice ends a 10 s wait, the waits of 20 and 40
  // ms stay silent, and the second notice ends the 80 ms wait. The gaps then start over at 20 ms,
  // run to 640 ms and give way to 10 s.
  EXPECT_EQ(arrivals.limits, c.expected_limits);
}

// Where notices work, a listing without one comes only every 10 s; a notice is listed at once, and
// one that brought nothing new is listed again at 20, 60, 140, 300, 620 and 1260 ms after it.
const PacingCase PACING_CASES[] = {
    {"WithoutNoticesListsOncePerSlowPoll", silence(3), repeated(10s, 3)},
    {"DeviceFoundOnThePassRightAfterItsNotice", {true}, {10s}},
    {"NoticeBringsFollowUpsAtGrowingGaps", {false, true, false, false}, repeated(10s, 2) + Limits{20ms, 40ms}},
    {"FollowUpsRunOutAfterSix", std::vector{true} + silence(7),
     Limits{10s, 20ms, 40ms, 80ms, 160ms, 320ms, 640ms, 10s}},
    {"NoticeDuringFollowUpsStartsThemAgain", std::vector{true} + silence(2) + std::vector{true} + silence(7),
     Limits{10s} + follow_ups(3) + follow_ups(6) + Limits{10s}},
};

INSTANTIATE_TEST_SUITE_P(Leonardo, NoticePacing, ::testing::ValuesIn(PACING_CASES),
                         [](const auto& info) { return info.param.name; });

// Letters outside ASCII must neither hide the word nor be taken for a plain letter: with an umlaut
// on its first O the word no longer matches, and the port qualifies.
TEST(Qualifies, DescriptionWithNonAsciiLettersAroundBootloaderIsStillABootloader) {
  EXPECT_FALSE(qualifies(usb("COM3", "\u00c9TAT BOOTLOADER \u00c4")));
  EXPECT_TRUE(qualifies(usb("COM3", "\u00c9TAT B\u00d6OTLOADER")));
}

}  // namespace
}  // namespace brightpass
