#include "functions/leonardo/upload.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>

#include "fake_ports.hpp"
#include "base/overloaded.hpp"
#include "functions/leonardo/configuration_line.hpp"
#include "functions/leonardo/device_discovery.hpp"
#include "pages/main_page/main_page.hpp"
#include "worker_news_printing.hpp"

namespace brightpass {
namespace {

using namespace std::chrono_literals;
using testing::Listing;
using testing::listing_failure;
using testing::usb;
using Waits = std::vector<std::chrono::milliseconds>;

const std::string FIRST_PROMPT =
    "Please turn on CAPS LOCK and plug in the Brightpass Device to upload the Configuration data.";
const std::string NEXT_PROMPT = "Ensure CAPS LOCK remains on and insert the next Brightpass device to be configured.";
const std::string FIRST_DONE =
    "Done! You can now remove the Brightpass from this device and plug it in to your prepared Chromebooks.";
const std::string NEXT_DONE =
    "Done! You can now remove this Brightpass device and plug it in to your prepared Chromebooks. To configure "
    "another Brightpass device, click the \"Flash Next Brightpass Device\" button and follow the instructions.";
const std::string ADVICE =
    "Updating of the Brightpass has failed. Please remove it from this device and click the 'Config Saved!' button "
    "and follow the instructions. If you continue to see this error, please close, and reopen the app.";
const std::string WAITING_COM7 = "Waiting 3 seconds for Brightpass to register on port COM7.";

// The baseline, one pass without the device, then the device on COM7.
const std::vector<Listing> DEVICE_ON_COM7 = {std::vector{usb("COM3", "Arduino Uno")},
                                             std::vector{usb("COM3", "Arduino Uno")},
                                             std::vector{usb("COM3", "Arduino Uno"), usb("COM7", "Arduino Leonardo")}};

// Builds the request through the page, as a save would. The flag selects between the first and the
// next set of prompt and success texts. The values also fix the length of the configuration line,
// so changing one of them changes the 70 in the expected "12 of 70 bytes".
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

// The turn of an attempt that no other attempt runs beside.
WriteTurn only_turn() { return WriteTurns().take(); }

std::vector<WorkerNews> drain_news(StatusReceiver& receiver) {
  std::vector<WorkerNews> news;
  while (auto next = receiver.try_receive()) news.push_back(std::move(*next));
  return news;
}

std::vector<std::string> texts_of(const std::vector<WorkerNews>& news) {
  std::vector<std::string> texts;
  for (const WorkerNews& one : news) texts.push_back(testing::text_of(one));
  return texts;
}

std::vector<std::string> drain(StatusReceiver& receiver) { return texts_of(drain_news(receiver)); }

// The kind of each piece of news, in a form a table can hold: "wait" (for the device), "wait
// 3000ms", "note", "first device written", "further device written", "update installed".
std::string kind_of(const WorkerNews& news) {
  return std::visit(overloaded{
                        [](const WaitBegun& n) {
                          return n.length ? "wait " + std::to_string(n.length->count()) + "ms" : std::string("wait");
                        },
                        [](const StatusNote&) { return std::string("note"); },
                        [](const DeviceWritten& n) {
                          return std::string(n.first ? "first" : "further") + " device written";
                        },
                        [](const UpdateInstalled&) { return std::string("update installed"); },
                    },
                    news);
}

std::vector<std::string> kinds_of(const std::vector<WorkerNews>& news) {
  std::vector<std::string> kinds;
  for (const WorkerNews& one : news) kinds.push_back(kind_of(one));
  return kinds;
}

struct AttemptCase {
  std::string name;
  bool device_flashed;
  std::vector<Listing> script;
  std::optional<std::string> open_error;
  std::optional<std::string> write_error;
  std::optional<std::size_t> bytes_taken;
  std::vector<std::string> expected_texts;
  std::vector<std::string> expected_kinds;  // of the same news, see kind_of
  // Discovery pauses and the attempt's own waits, in one sequence.
  Waits expected_waits;
  std::vector<std::string> expected_opens;
};

void PrintTo(const AttemptCase& c, std::ostream* os) { *os << c.name; }

class Attempt : public ::testing::TestWithParam<AttemptCase> {};

TEST_P(Attempt, SendsItsTextsInOrder) {
  const AttemptCase& c = GetParam();
  auto [sender, receiver] = make_status_channel();
  UploadRequest request = make_request(std::move(sender), c.device_flashed);
  const std::string line = format_configuration_line(request);
  testing::ScriptedLister lister(c.script);
  testing::RecordingOpener opener;
  opener.open_error = c.open_error;
  opener.write_error = c.write_error;
  opener.bytes_taken = c.bytes_taken;
  testing::RecordedSleeps sleeps;

  PausingArrivals arrivals(sleeps.sleeper());

  run_upload(std::move(request), only_turn(), lister, arrivals, opener, sleeps.sleeper());

  const std::vector<WorkerNews> news = drain_news(receiver);
  EXPECT_EQ(texts_of(news), c.expected_texts);
  EXPECT_EQ(kinds_of(news), c.expected_kinds);
  EXPECT_EQ(sleeps.waits, c.expected_waits);
  EXPECT_EQ(opener.record.opened, c.expected_opens);
  EXPECT_FALSE(opener.record.is_open) << "the port must be closed when the attempt ends";
  if (!c.expected_opens.empty() && !c.open_error) {
    EXPECT_EQ(opener.record.writes, std::vector{line}) << "one write of the whole line";
    EXPECT_EQ(opener.record.write_limits, Waits{10s});
  } else {
    EXPECT_TRUE(opener.record.writes.empty());
  }
  // The attempt's sender is gone with the attempt: nothing keeps the channel open.
  EXPECT_EQ(receiver.receive(), std::nullopt);
}

// The waits the user is told of: for the device, the settling wait, and the pause after opening
// (told before the open, so also when the open then fails).
const std::vector<std::string> WRITTEN_FIRST = {"wait", "wait 3000ms", "wait 5000ms", "first device written"};
const std::vector<std::string> WRITTEN_FURTHER = {"wait", "wait 3000ms", "wait 5000ms", "further device written"};
const std::vector<std::string> NO_PORT = {"wait", "note"};
const std::vector<std::string> NOT_WRITTEN = {"wait", "wait 3000ms", "wait 5000ms", "note"};

const AttemptCase ATTEMPT_CASES[] = {
    {"FirstDeviceWritten", false, DEVICE_ON_COM7, {}, {}, {},
     {FIRST_PROMPT, WAITING_COM7, "Writing to EEPROM", FIRST_DONE}, WRITTEN_FIRST, {20ms, 3s, 5s}, {"COM7"}},
    {"FurtherDeviceWritten", true, DEVICE_ON_COM7, {}, {}, {},
     {NEXT_PROMPT, WAITING_COM7, "Writing to EEPROM", NEXT_DONE}, WRITTEN_FURTHER, {20ms, 3s, 5s}, {"COM7"}},
    {"PortNameShownAsListed", false,
     {std::vector<PortInfo>{}, std::vector{usb("/dev/ttyACM0", "Arduino Leonardo")}}, {}, {}, {},
     {FIRST_PROMPT, "Waiting 3 seconds for Brightpass to register on port /dev/ttyACM0.", "Writing to EEPROM",
      FIRST_DONE},
     WRITTEN_FIRST, {3s, 5s}, {"/dev/ttyACM0"}},
    {"TwoNewPorts", false,
     {std::vector<PortInfo>{}, std::vector{usb("COM7", "Arduino Leonardo"), usb("COM8", "Arduino Leonardo")}}, {}, {},
     {},
     {FIRST_PROMPT, "Error finding Brightpass port: Multiple USB ports found. Please unplug all but the leonardo."},
     NO_PORT, {}, {}},
    {"ListingFails", true, {std::vector<PortInfo>{}, listing_failure()}, {}, {}, {},
     {NEXT_PROMPT, "Error finding Brightpass port: Failed to get available ports"}, NO_PORT, {}, {}},
    {"OpenFails", false, DEVICE_ON_COM7, "Access is denied.", {}, {},
     {FIRST_PROMPT, WAITING_COM7, "Writing to EEPROM",
      "Error writing to EEPROM: Error opening serial port: Access is denied.\n" + ADVICE},
     NOT_WRITTEN, {20ms, 3s}, {"COM7"}},
    {"WriteFails", true, DEVICE_ON_COM7, {}, "Input/output error", {},
     {NEXT_PROMPT, WAITING_COM7, "Writing to EEPROM",
      "Error writing to EEPROM: Error writing to serial port: Input/output error\n" + ADVICE},
     NOT_WRITTEN, {20ms, 3s, 5s}, {"COM7"}},
    {"WriteDoesNotFinishInTime", false, DEVICE_ON_COM7, {}, {}, 12,
     {FIRST_PROMPT, WAITING_COM7, "Writing to EEPROM",
      "Error writing to EEPROM: Error writing to serial port: timed out after writing 12 of 70 bytes\n" + ADVICE},
     NOT_WRITTEN, {20ms, 3s, 5s}, {"COM7"}},
};

INSTANTIATE_TEST_SUITE_P(Leonardo, Attempt, ::testing::ValuesIn(ATTEMPT_CASES),
                         [](const auto& info) { return info.param.name; });

TEST(Attempt, EndsQuietlyWhenNobodyListens) {
  auto [sender, receiver] = make_status_channel();
  // Closes the channel before the attempt starts, so already its first prompt reaches nobody and
  // not even the baseline is listed.
  receiver.stopper()();
  testing::ScriptedLister lister(DEVICE_ON_COM7);
  testing::RecordingOpener opener;
  testing::RecordedSleeps sleeps;
  PausingArrivals arrivals(sleeps.sleeper());

  run_upload(make_request(std::move(sender), false), only_turn(), lister, arrivals, opener, sleeps.sleeper());

  EXPECT_EQ(lister.calls, 0);
  EXPECT_TRUE(opener.record.opened.empty());
}

TEST(Attempt, StopsAfterDiscoveryWhenTheAppClosedMeanwhile) {
  auto [sender, receiver] = make_status_channel();
  testing::ScriptedLister lister(DEVICE_ON_COM7);
  // The stopper is captured on its own, apart from the receiver. The call is counted before
  // on_list runs, so 2 means the first pass after the baseline.
  lister.on_list = [stop = receiver.stopper(), &lister] {
    if (lister.calls == 2) stop();  // the window closes while discovery waits
  };
  testing::RecordingOpener opener;
  testing::RecordedSleeps sleeps;
  PausingArrivals arrivals(sleeps.sleeper());

  run_upload(make_request(std::move(sender), false), only_turn(), lister, arrivals, opener, sleeps.sleeper());

  // Discovery itself does not look at the channel: it pauses once more and finds COM7 in the third
  // listing. The attempt notices the closed channel only afterwards.
  EXPECT_EQ(lister.calls, 3);
  EXPECT_EQ(sleeps.waits, Waits{20ms}) << "no settling wait for a port nobody will hear of";
  EXPECT_TRUE(opener.record.opened.empty());
}

// One device that several attempts write to: the lines in the order they arrived, and whether a
// port was ever opened while another was still open.
class SharedDevice final : public SerialPortOpener {
 public:
  std::expected<std::unique_ptr<SerialPort>, std::string> open(const std::string&) override {
    const std::lock_guard lock(mutex_);
    // Tested before the count goes up, so that it sees only ports opened earlier and not yet
    // destroyed.
    if (open_ports_ > 0) opened_twice = true;
    ++open_ports_;
    return std::make_unique<Port>(*this);
  }

  // Read without the mutex by the tests, which is sound only after the worker threads have been
  // joined.
  std::vector<std::string> lines;
  bool opened_twice = false;

 private:
  class Port final : public SerialPort {
   public:
    explicit Port(SharedDevice& device) : device_(device) {}
    // Destroying the port is what closes it. The port refers back to the device, which therefore
    // has to outlive it.
    ~Port() override {
      const std::lock_guard lock(device_.mutex_);
      --device_.open_ports_;
    }
    std::expected<std::size_t, std::string> write(std::string_view bytes, std::chrono::milliseconds) override {
      const std::lock_guard lock(device_.mutex_);
      device_.lines.emplace_back(bytes);
      return bytes.size();
    }

   private:
    SharedDevice& device_;
  };

  std::mutex mutex_;
  int open_ports_ = 0;
};

// The device is there in the first pass, so discovery makes no pause and the sleepers below see
// only the attempt's own waits.
const std::vector<Listing> DEVICE_ON_COM7_AFTER_ONE_PASS = {std::vector<PortInfo>{},
                                                           std::vector{usb("COM7", "Arduino Leonardo")}};

// A one-time signal between the test's threads. Not std::latch: GCC 12's library waits on it
// through a shared pool where there is no futex (Windows), and a wake-up can be lost there.
class Gate {
 public:
  void open() {
    {
      // Setting the flag under the mutex keeps a waiter from missing the notification between its
      // check of the flag and its sleep. The gate stays open for good.
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    // The condition lets a thread that arrives after open() pass at once, and sends one that woke
    // without a signal back to sleep.
    opened_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// A technician saves, spots a typo, and saves again before plugging the device in. The newer
// attempt is the quicker one here: it has found the port and settled before the older attempt
// even sees the port, and then holds its port open until the older attempt has ended.
TEST(TwoAttempts, WriteOneAtATimeInTheOrderOfTheirSaves) {
  WriteTurns turns;
  // Both turns are taken on this thread before a worker starts, so the order of the saves does not
  // depend on how the threads are scheduled.
  WriteTurn older_turn = turns.take();
  WriteTurn newer_turn = turns.take();
  auto [older_sender, older_receiver] = make_status_channel();
  auto [newer_sender, newer_receiver] = make_status_channel();
  UploadRequest older = make_request(std::move(older_sender), false);
  // The typo makes the two lines differ, so the device's record shows which came first.
  older.wifi_ssid = "Ofice";
  UploadRequest newer = make_request(std::move(newer_sender), false);
  const std::string older_line = format_configuration_line(older);
  const std::string newer_line = format_configuration_line(newer);
  SharedDevice device;

  Gate older_has_its_baseline;
  Gate older_may_see_the_port;
  Gate older_has_ended;
  testing::ScriptedLister older_lister(DEVICE_ON_COM7_AFTER_ONE_PASS);
  // Listing 1 is the baseline and reports that the older attempt has begun. Listing 2 would show
  // it COM7 and is held back until the newer attempt has reached its settling wait.
  older_lister.on_list = [&] {
    if (older_lister.calls == 1) older_has_its_baseline.open();
    if (older_lister.calls == 2) older_may_see_the_port.wait();
  };
  testing::ScriptedLister newer_lister(DEVICE_ON_COM7_AFTER_ONE_PASS);
  // The settling wait lets the older attempt go on. The wait after opening lasts until the older
  // attempt has ended: if the newer one opened its port out of turn, it would still hold it when
  // the older one opens, and opened_twice would be set. With the turns kept, the older attempt has
  // already written by then and the wait is short.
  const Sleeper newer_sleeper = [&](std::chrono::milliseconds wait) {
    if (wait == SETTLE_WAIT) older_may_see_the_port.open();
    if (wait == OPEN_WAIT) older_has_ended.wait();
  };
  const Sleeper no_wait = [](std::chrono::milliseconds) {};

  std::thread older_worker([&] {
    PausingArrivals arrivals(no_wait);
    run_upload(std::move(older), std::move(older_turn), older_lister, arrivals, device, no_wait);
    older_has_ended.open();
  });
  // Starts the newer attempt only after the older one is in discovery, as two saves in a row
  // would.
  older_has_its_baseline.wait();
  std::thread newer_worker([&] {
    PausingArrivals arrivals(newer_sleeper);
    run_upload(std::move(newer), std::move(newer_turn), newer_lister, arrivals, device, newer_sleeper);
  });
  older_worker.join();
  newer_worker.join();

  EXPECT_FALSE(device.opened_twice) << "the port was opened for a second write while the first was open";
  EXPECT_EQ(device.lines, (std::vector{older_line, newer_line})) << "the newest configuration must come last";
  const std::vector<std::string> written = {FIRST_PROMPT, WAITING_COM7, "Writing to EEPROM", FIRST_DONE};
  EXPECT_EQ(drain(older_receiver), written);
  EXPECT_EQ(drain(newer_receiver), written);
}

// An attempt whose device was already plugged in when it began never sees a new port; a later
// attempt that found one writes without waiting for it.
TEST(TwoAttempts, AnOlderAttemptStillWaitingForItsDeviceDoesNotHoldANewerOneBack) {
  WriteTurns turns;
  WriteTurn older_turn = turns.take();
  WriteTurn newer_turn = turns.take();
  auto [older_sender, older_receiver] = make_status_channel();
  auto [newer_sender, newer_receiver] = make_status_channel();
  SharedDevice device;

  // Until the newer attempt has ended, the older one sees only the port of its own baseline.
  std::atomic<bool> newer_has_ended = false;
  Gate older_has_its_baseline;
  // Stands in for a machine where the older attempt's device was plugged in from the start: COM7
  // is in the baseline and in the later passes, so it never counts as new. The failure returned
  // once stop_ is set is the only way out of that search.
  class StillWaiting final : public PortLister {
   public:
    StillWaiting(std::atomic<bool>& stop, Gate& baseline) : stop_(stop), baseline_(baseline) {}
    Listing list_ports() override {
      if (++calls_ == 1) baseline_.open();
      if (stop_) return testing::listing_failure();
      return std::vector{usb("COM7", "Arduino Leonardo")};
    }

   private:
    std::atomic<bool>& stop_;
    Gate& baseline_;
    // Needs no lock, since only the older attempt's thread lists through this object.
    int calls_ = 0;
  } older_lister(newer_has_ended, older_has_its_baseline);
  testing::ScriptedLister newer_lister(DEVICE_ON_COM7_AFTER_ONE_PASS);
  const Sleeper no_wait = [](std::chrono::milliseconds) {};

  std::thread older_worker([&] {
    PausingArrivals arrivals(no_wait);
    run_upload(make_request(std::move(older_sender), false), std::move(older_turn), older_lister, arrivals, device,
               no_wait);
  });
  older_has_its_baseline.wait();
  PausingArrivals arrivals(no_wait);
  // Runs on the test's own thread. If the newer attempt had to wait for the older one, this call
  // would not return, because the older search ends only after the next statement.
  run_upload(make_request(std::move(newer_sender), false), std::move(newer_turn), newer_lister, arrivals, device,
             no_wait);
  // Has to come before the join, as the older thread keeps listing until it sees this flag.
  newer_has_ended = true;
  older_worker.join();

  // The one line is the newer attempt's; the older one ended in discovery and never opened the
  // port.
  EXPECT_EQ(device.lines.size(), 1u);
  EXPECT_EQ(drain(newer_receiver), (std::vector<std::string>{FIRST_PROMPT, WAITING_COM7, "Writing to EEPROM",
                                                              FIRST_DONE}));
  EXPECT_EQ(drain(older_receiver),
            (std::vector<std::string>{FIRST_PROMPT, "Error finding Brightpass port: Failed to get available ports"}));
}

}  // namespace
}  // namespace brightpass
