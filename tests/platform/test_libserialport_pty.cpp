// The real libserialport adapter against a simulated device: a pseudo-terminal whose other end
// the test reads as the device would. libserialport opens only names it finds under
// /sys/class/tty: the name used here, "/dev/../../.." + a symbolic link to the terminal, leads
// both its sysfs lookup and its open() to that link.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fake_ports.hpp"
#include "functions/leonardo/upload.hpp"
#include "platform/libserialport_ports.hpp"
#include "simulated_modem_lines.hpp"

namespace brightpass {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal standing in for the device's port, left at 1200 baud with DTR and RTS
// raised, parity, two stop bits and XON/XOFF, as another program might have left a port.
class SimulatedDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(device_, 0);
    ASSERT_EQ(grantpt(device_), 0);
    ASSERT_EQ(unlockpt(device_), 0);
    std::array<char, PATH_MAX> terminal_path{};
    ASSERT_EQ(ptsname_r(device_, terminal_path.data(), terminal_path.size()), 0);

    // Held open by the test so that what was written stays readable after the port closes.
    terminal_ = ::open(terminal_path.data(), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal_, 0);
    termios settings{};
    ASSERT_EQ(tcgetattr(terminal_, &settings), 0);
    cfsetispeed(&settings, B1200);
    cfsetospeed(&settings, B1200);
    settings.c_cflag |= PARENB | CSTOPB;
    settings.c_iflag |= IXON | IXOFF;
    ASSERT_EQ(tcsetattr(terminal_, TCSANOW, &settings), 0);

    std::string pattern = (std::filesystem::temp_directory_path() / "brightpass-pty-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    std::filesystem::create_symlink(terminal_path.data(), directory_ / "device");
    port_name_ = "/dev/../../.." + (directory_ / "device").string();

    struct stat status {};
    ASSERT_EQ(fstat(terminal_, &status), 0);
    testing::simulate_modem_lines(status.st_rdev, TIOCM_DTR | TIOCM_RTS);
  }

  void TearDown() override {
    testing::stop_simulating_modem_lines();
    if (terminal_ >= 0) ::close(terminal_);
    if (device_ >= 0) ::close(device_);
    if (!directory_.empty()) std::filesystem::remove_all(directory_);
  }

  // What the device received, up to the first line feed; waits for the bytes, never for a time.
  std::string device_reads_line() {
    std::string received;
    std::array<char, 256> chunk{};
    while (received.find('\n') == std::string::npos) {
      pollfd ready{device_, POLLIN, 0};
      if (poll(&ready, 1, 10'000) != 1) break;  // only a broken test waits this long
      const ssize_t count = ::read(device_, chunk.data(), chunk.size());
      if (count <= 0) break;
      received.append(chunk.data(), static_cast<std::size_t>(count));
    }
    return received;
  }

  termios terminal_settings() const {
    termios settings{};
    tcgetattr(terminal_, &settings);
    return settings;
  }

  // 115200 baud, 8 data bits, no parity, one stop bit, no flow control, bytes unchanged.
  void expect_device_line_settings() const {
    const termios settings = terminal_settings();
    EXPECT_EQ(cfgetospeed(&settings), B115200);
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u) << "no parity, one stop bit, no RTS/CTS";
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF), 0u) << "no XON/XOFF";
    EXPECT_EQ(settings.c_oflag & OPOST, 0u) << "bytes go out unchanged";
  }

  // DTR and RTS end inactive, no line was ever raised, and DTR never dropped at 1200 baud.
  static void expect_modem_lines_safely_off() {
    const testing::SimulatedModemLines& lines = testing::simulated_modem_lines();
    ASSERT_FALSE(lines.changes.empty());
    EXPECT_EQ(lines.lines & (TIOCM_DTR | TIOCM_RTS), 0);
    int before = TIOCM_DTR | TIOCM_RTS;
    for (const testing::ModemLineChange& change : lines.changes) {
      if ((before & TIOCM_DTR) && !(change.lines_after & TIOCM_DTR)) {
        EXPECT_NE(change.speed, B1200) << "a Leonardo would jump to its bootloader";
      }
      EXPECT_EQ(change.lines_after & ~before, 0) << "no line is ever raised";
      before = change.lines_after;
    }
  }

  int device_ = -1;
  int terminal_ = -1;
  std::filesystem::path directory_;
  std::string port_name_;
};

TEST_F(SimulatedDevice, ReceivesTheLineAtTheDevicesLineSettings) {
  LibserialportOpener opener;
  testing::RecordedSleeps sleeps;
  const std::string line = "Office| |enrol@example.com|pw|0|0||0|1| | |0| | |80\n";

  const auto written = write_configuration(opener, port_name_, line, sleeps.sleeper());

  ASSERT_TRUE(written.has_value()) << written.error();
  EXPECT_EQ(device_reads_line(), line);
  EXPECT_EQ(sleeps.waits, std::vector<std::chrono::milliseconds>{5s});
  expect_device_line_settings();
}

TEST_F(SimulatedDevice, DtrAndRtsEndInactiveAndDtrNeverDropsAt1200Baud) {
  LibserialportOpener opener;
  testing::RecordedSleeps sleeps;

  ASSERT_TRUE(write_configuration(opener, port_name_, "line\n", sleeps.sleeper()).has_value());

  expect_modem_lines_safely_off();
}

// RTS/CTS handshaking left on by another program: libserialport alone refuses to configure the
// port ("Not supported"), so the first write of a configuration would fail.
TEST_F(SimulatedDevice, AHandshakeLeftOnByAnotherProgramIsTurnedOff) {
  termios left = terminal_settings();
  left.c_cflag |= CRTSCTS;
  ASSERT_EQ(tcsetattr(terminal_, TCSANOW, &left), 0);
  ASSERT_NE(terminal_settings().c_cflag & CRTSCTS, 0u);
  LibserialportOpener opener;
  testing::RecordedSleeps sleeps;
  const std::string line = "Office| |enrol@example.com|pw|0|0||0|1| | |0| | |80\n";

  const auto written = write_configuration(opener, port_name_, line, sleeps.sleeper());

  ASSERT_TRUE(written.has_value()) << written.error();
  EXPECT_EQ(device_reads_line(), line);
  expect_device_line_settings();
  expect_modem_lines_safely_off();
}

TEST_F(SimulatedDevice, AWriteTheDeviceDoesNotTakeEndsShort) {
  LibserialportOpener opener;
  auto port = opener.open(port_name_);
  ASSERT_TRUE(port.has_value()) << port.error();
  const std::string more_than_the_terminal_holds(4 << 20, 'x');

  const auto written = (*port)->write(more_than_the_terminal_holds, 20ms);

  ASSERT_TRUE(written.has_value()) << written.error();
  EXPECT_LT(*written, more_than_the_terminal_holds.size());
}

}  // namespace
}  // namespace brightpass
