// Device discovery: finds the serial port of the device the user plugs in after Save, as the one
// new USB serial port. It notes the qualifying ports present at the start, then lists again and
// again until exactly one new qualifying port shows up. It never resets the board and does not
// look for it by vendor or product number. It lists again when the system reports a device
// change, and between notices only every ten seconds, so a worker waiting for a device costs next
// to nothing. A notice whose listing found nothing new is followed by a few more listings at
// growing gaps, because a port can show up in the listing a little after its notice.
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

// Between two listings where the system gives no notices, and the first gap after a notice. A
// person plugging a device in cannot notice it.
inline constexpr std::chrono::milliseconds DISCOVERY_PASS_PAUSE{20};
// How many listings follow a notice whose own listing found nothing new, each gap twice the one
// before it, from DISCOVERY_PASS_PAUSE: they cover the 1.26 s after the notice, enough for a port
// whose notice came before its listing entry (Windows names the COM port a moment after the device
// arrives), for 6 listings instead of one every 20 ms.
inline constexpr int FOLLOW_UPS_AFTER_NOTICE = 6;
// The longest wait for a notice before listing anyway, in case one was missed. Only this costs
// anything while nobody plugs a device in.
inline constexpr std::chrono::milliseconds DISCOVERY_SLOW_POLL{10'000};

// Whether a port can be the device: a USB port with a product description that does not name a
// bootloader, in any letter case.
bool qualifies(const PortInfo& port);

// Where the system gives no notices: every pass is followed by DISCOVERY_PASS_PAUSE, as if a
// notice had just come (so discovery never gets to a longer gap).
class PausingArrivals final : public DeviceArrivals {
 public:
  explicit PausingArrivals(Sleeper pause) : pause_(std::move(pause)) {}
  bool wait(std::chrono::milliseconds limit) override;

 private:
  Sleeper pause_;
};

// The name of the one new qualifying port, or PORT_LISTING_FAILED / MULTIPLE_NEW_PORTS.
// `arrivals` must be watching before the call, so that a device plugged in while the baseline is
// taken is noticed. After every pass that found no new port it waits on `arrivals`: for the
// FOLLOW_UPS_AFTER_NOTICE passes after a notice up to DISCOVERY_PASS_PAUSE, doubled at each, and
// otherwise up to DISCOVERY_SLOW_POLL. A notice during the follow-ups starts them again.
std::expected<std::string, std::string> find_device_port(PortLister& lister, DeviceArrivals& arrivals);

}  // namespace brightpass
