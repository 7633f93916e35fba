// Device discovery: finds the serial port of the device the user plugs in after Save, as the one
// new USB serial port. It notes the qualifying ports present at the start, then lists again and
// again until exactly one new qualifying port shows up. It never resets the board and does not
// look for it by vendor or product number.
// Threads: runs on the device worker's thread and blocks it, without a time limit, until it has
// an answer.
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "functions/leonardo/port_lister.hpp"
#include "functions/leonardo/sleeper.hpp"

namespace brightpass {

inline constexpr std::string_view PORT_LISTING_FAILED = "Failed to get available ports";
inline constexpr std::string_view MULTIPLE_NEW_PORTS = "Multiple USB ports found. Please unplug all but the leonardo.";

// Between two listings. A person plugging a device in cannot notice it, and it keeps the
// waiting worker from holding a whole core busy.
inline constexpr std::chrono::milliseconds DISCOVERY_PASS_PAUSE{20};

// Whether a port can be the device: a USB port with a product description that does not name a
// bootloader, in any letter case.
bool qualifies(const PortInfo& port);

// The name of the one new qualifying port, or PORT_LISTING_FAILED / MULTIPLE_NEW_PORTS.
// Calls `pause` with DISCOVERY_PASS_PAUSE after every pass that found no new port.
std::expected<std::string, std::string> find_device_port(PortLister& lister, const Sleeper& pause);

}  // namespace brightpass
