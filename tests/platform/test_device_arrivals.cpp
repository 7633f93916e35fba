// The system's device notices, raised for real: on Linux by asking the kernel to announce a
// device again (writing to its "uevent" file, which needs root). Where that cannot be done, the
// tests that need it are skipped.
#include "platform/device_arrivals.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace brightpass {
namespace {

using namespace std::chrono_literals;

// Long enough never to be reached when the notice comes; the wait returns as soon as it does.
constexpr std::chrono::milliseconds NOTICE_BOUND = 60s;

// The kernel sends the event before the write returns, so it is waiting on the watcher's socket
// by then.
bool announce_again(const std::filesystem::path& device) {
  std::ofstream uevent(device / "uevent");
  uevent << "change" << std::flush;
  return static_cast<bool>(uevent);
}

std::filesystem::path a_terminal() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/tty", error)) {
    if (entry.path().filename().string().starts_with("tty")) return entry.path();
  }
  return {};
}

// The bytes waiting on this process's socket of the kernel's device events, as the kernel's table
// of netlink sockets shows them (protocol 15; the process's first such socket has its id).
std::optional<long> queued_device_event_bytes() {
#ifdef _WIN32
  return std::nullopt;
#else
  std::ifstream table("/proc/self/net/netlink");
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    std::istringstream row(line);
    std::string socket;
    int protocol = -1;
    long owner = -1;
    std::string groups;
    long queued = -1;
    if (row >> socket >> protocol >> owner >> groups >> queued && protocol == 15 && owner == getpid()) return queued;
  }
  return std::nullopt;
#endif
}

class RealNotices : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "device events cannot be raised from a test on Windows";
#else
    arrivals_ = watch_device_arrivals();
    ASSERT_NE(arrivals_, nullptr) << "the kernel's device events should be readable here";
    terminal_ = a_terminal();
    if (terminal_.empty() || !announce_again(terminal_)) GTEST_SKIP() << "raising a device event needs root";
    // The probe's own notice is taken so each test starts with none waiting.
    ASSERT_TRUE(arrivals_->wait(NOTICE_BOUND));
#endif
  }

  std::unique_ptr<DeviceArrivals> arrivals_;
  std::filesystem::path terminal_;
};

TEST_F(RealNotices, TerminalEventWakesTheWaiter) {
  ASSERT_TRUE(announce_again(terminal_));
  EXPECT_TRUE(arrivals_->wait(NOTICE_BOUND));
}

TEST_F(RealNotices, SeveralEventsAtOnceAreOneNotice) {
  ASSERT_TRUE(announce_again(terminal_));
  ASSERT_TRUE(announce_again(terminal_));
  EXPECT_TRUE(arrivals_->wait(NOTICE_BOUND));
  EXPECT_FALSE(arrivals_->wait(0ms));
}

TEST_F(RealNotices, EventOfAnotherKindOfDeviceIsNoNotice) {
  // A memory device: never a serial port.
  ASSERT_TRUE(announce_again("/sys/class/mem/full"));
  EXPECT_FALSE(arrivals_->wait(0ms));
}

// Not even a wake-up: the kernel keeps it from the watcher's socket, so a machine busy with other
// devices costs the waiting worker nothing.
TEST_F(RealNotices, EventOfAnotherKindOfDeviceIsNotQueuedForTheWatcher) {
  ASSERT_TRUE(announce_again("/sys/class/mem/full"));
  const std::optional<long> queued = queued_device_event_bytes();
  ASSERT_TRUE(queued) << "no socket of the kernel's device events for this process in /proc/self/net/netlink";
  EXPECT_EQ(*queued, 0);
  // A terminal's event, raised the same way, is queued: the figure read is the watcher's.
  ASSERT_TRUE(announce_again(terminal_));
  EXPECT_GT(queued_device_event_bytes().value_or(0), 0);
  EXPECT_TRUE(arrivals_->wait(0ms));
}

}  // namespace
}  // namespace brightpass
