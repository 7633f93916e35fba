// One upload attempt: prompt, find the device's port, write the configuration line, report.
// Every step reaches the user as news on the request's sender, in this order: the prompt
// (WaitBegun without a length: the wait for the device), the settling wait (WaitBegun of
// SETTLE_WAIT), the write (WaitBegun of OPEN_WAIT, the pause before it) and DeviceWritten; a
// failure ends the attempt with a StatusNote instead. Nothing else comes back.
// Threads: runs on the device worker's own thread (started with spawn_detached) and blocks it
// until the attempt ends, which can take without limit while no device is plugged in.
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "functions/leonardo/sleeper.hpp"
#include "functions/leonardo/upload_request.hpp"
#include "functions/leonardo/write_turns.hpp"
#include "platform/device_arrivals.hpp"
#include "platform/port_lister.hpp"
#include "platform/serial_port.hpp"

namespace brightpass {

inline constexpr std::string_view FIRST_DEVICE_PROMPT =
    "Please turn on CAPS LOCK and plug in the Brightpass Device to upload the Configuration data.";
inline constexpr std::string_view NEXT_DEVICE_PROMPT =
    "Ensure CAPS LOCK remains on and insert the next Brightpass device to be configured.";
// The texts of DeviceWritten, for the first device of a page and for each further one.
inline constexpr std::string_view FIRST_DEVICE_DONE =
    "Done! You can now remove the Brightpass from this device and plug it in to your prepared Chromebooks.";
inline constexpr std::string_view NEXT_DEVICE_DONE =
    "Done! You can now remove this Brightpass device and plug it in to your prepared Chromebooks. To configure "
    "another Brightpass device, click the \"Flash Next Brightpass Device\" button and follow the instructions.";
inline constexpr std::string_view WRITING_TO_EEPROM = "Writing to EEPROM";

// After the port has shown up, before it is opened: the device is still registering.
inline constexpr std::chrono::milliseconds SETTLE_WAIT{3000};
// With the port open, before the write: the device's program is starting.
inline constexpr std::chrono::milliseconds OPEN_WAIT{5000};
// The most the one write may take; a device that stops reading ends the attempt with an error.
inline constexpr std::chrono::milliseconds WRITE_LIMIT{10000};

// Runs one attempt with the real serial ports, device notices and sleeps. It writes when `turn`
// allows (after the settling wait) and gives the turn up as soon as its port is closed.
void run_upload(UploadRequest request, WriteTurn turn);

// The same attempt over the given ports, device notices and sleeper. The attempt ends quietly as
// soon as news cannot be sent (the app is shutting down).
void run_upload(UploadRequest request, WriteTurn turn, PortLister& lister, DeviceArrivals& arrivals,
                SerialPortOpener& opener, const Sleeper& sleeper);

// Opens `port_name`, waits OPEN_WAIT, writes `line` in one write limited to WRITE_LIMIT and
// closes the port (after a failed write too). The error text starts with "Error opening serial
// port: " or "Error writing to serial port: ".
std::expected<void, std::string> write_configuration(SerialPortOpener& opener, const std::string& port_name,
                                                     std::string_view line, const Sleeper& sleeper);

}  // namespace brightpass
