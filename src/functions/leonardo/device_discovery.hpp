// Device discovery: finds the serial port of the device the user plugs in after Save, as the one
// new USB serial port. It notes the qualifying ports present at the start, then lists again and
// again until exactly one new qualifying port shows up. It never resets the board and does not
// look for it by vendor or product number. It lists again when the system reports a device
// change, and between notices only now and then, so a worker waiting for a device costs next to
// nothing; after each notice it lists quickly for a while, because a port can show up in the
// listing a little after its notice.
// Threads: runs on the device worker's thread and blocks it, without a time limit, until it has
// an answer.
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "functions/leonardo/sleeper.hpp"
#include "platform/device_arrivals.hpp"
#include "platform/port_lister.hpp"

namespace brightpass {

inline constexpr std::string_view PORT_LISTING_FAILED = "Failed to get available ports";
inline constexpr std::string_view MULTIPLE_NEW_PORTS = "Multiple USB ports found. Please unplug all but the leonardo.";

// Between two listings soon after a notice. A person plugging a device in cannot notice it.
inline constexpr std::chrono::milliseconds DISCOVERY_PASS_PAUSE{20};
// How many quick passes follow a notice: about a second's worth, enough for a port whose notice
// came before its listing entry (Windows names the COM port a moment after the device arrives).
inline constexpr int QUICK_PASSES_AFTER_NOTICE = 50;
// The longest wait for a notice before listing anyway, in case one was missed.
inline constexpr std::chrono::milliseconds DISCOVERY_SLOW_POLL{1000};

// Whether a port can be the device: a USB port with a product description that does not name a
// bootloader, in any letter case.
bool qualifies(const PortInfo& port);

// Where the system gives no notices: every pass is followed by DISCOVERY_PASS_PAUSE, as if a
// notice had just come.
class PausingArrivals final : public DeviceArrivals {
 public:
  explicit PausingArrivals(Sleeper pause) : pause_(std::move(pause)) {}
  bool wait(std::chrono::milliseconds limit) override;

 private:
  Sleeper pause_;
};

// The name of the one new qualifying port, or PORT_LISTING_FAILED / MULTIPLE_NEW_PORTS.
// `arrivals` must be watching before the call, so that a device plugged in while the baseline is
// taken is noticed. After every pass that found no new port it waits on `arrivals`: up to
// DISCOVERY_PASS_PAUSE for the QUICK_PASSES_AFTER_NOTICE passes after a notice, otherwise up to
// DISCOVERY_SLOW_POLL.
std::expected<std::string, std::string> find_device_port(PortLister& lister, DeviceArrivals& arrivals);

}  // namespace brightpass
