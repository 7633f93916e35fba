// Notices from the system that a device has come (or gone), so that a thread waiting for a new
// serial port can sleep until something has changed instead of listing the ports again and again.
// Linux: the kernel's device events for terminals (libudev); Windows: the configuration manager's
// device-interface notices.
// Threads: a watcher belongs to the thread that waits on it; each waiting thread opens its own.
#pragma once

#include <chrono>
#include <memory>

namespace brightpass {

class DeviceArrivals {
 public:
  virtual ~DeviceArrivals() = default;
  // Blocks until the system reports a device change or `limit` has passed; true for a notice.
  // Notices that came since the last call count, and all of them are taken by one call: a plug-in
  // that raises several notices at once wakes the caller once.
  virtual bool wait(std::chrono::milliseconds limit) = 0;
};

// Starts watching now, so that a change made after this call is noticed by the next wait. Null
// when the system gives no notices here (no device events in a sandbox, an old Windows).
std::unique_ptr<DeviceArrivals> watch_device_arrivals();

}  // namespace brightpass
