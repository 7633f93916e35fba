#include "platform/device_arrivals.hpp"

#include <libudev.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace brightpass {

namespace {

// Serial ports are terminals to the kernel: their devices are in the "tty" subsystem, the one
// the port listing reads.
constexpr const char* PORT_SUBSYSTEM = "tty";

class UdevArrivals final : public DeviceArrivals {
 public:
  UdevArrivals(udev* context, udev_monitor* monitor) : context_(context), monitor_(monitor) {}
  UdevArrivals(const UdevArrivals&) = delete;
  UdevArrivals& operator=(const UdevArrivals&) = delete;
  ~UdevArrivals() override {
    udev_monitor_unref(monitor_);
    udev_unref(context_);
  }

  bool wait(std::chrono::milliseconds limit) override {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    for (;;) {
      if (take_notices()) return true;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd watched{udev_monitor_get_fd(monitor_), POLLIN, 0};
      const int ready = poll(&watched, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
      // A failed poll cannot say whether something came: counting it as a notice costs one listing.
      if (ready < 0 && errno != EINTR) return true;
    }
  }

 private:
  // Reads every event waiting on the socket; true if one was a terminal's. Events of other
  // subsystems wake the socket too (the kernel's events pass the socket's filter unread);
  // libudev drops them here.
  bool take_notices() {
    bool noticed = false;
    for (;;) {
      errno = 0;
      udev_device* device = udev_monitor_receive_device(monitor_);
      if (device == nullptr) {
        // Events were dropped when the socket's buffer overflowed: one of them may have been the port.
        if (errno != 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) noticed = true;
        return noticed;
      }
      noticed = true;
      udev_device_unref(device);
    }
  }

  udev* context_;
  udev_monitor* monitor_;
};

}  // namespace

std::unique_ptr<DeviceArrivals> watch_device_arrivals() {
  udev* context = udev_new();
  if (context == nullptr) return nullptr;
  // The kernel's own events rather than udev's: they come as soon as the port is listed, and
  // they come where no udev daemon runs (udev's are not sent there at all). The port is opened
  // only seconds later, when udev has long set it up.
  udev_monitor* monitor = udev_monitor_new_from_netlink(context, "kernel");
  if (monitor == nullptr || udev_monitor_filter_add_match_subsystem_devtype(monitor, PORT_SUBSYSTEM, nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor) < 0) {
    udev_monitor_unref(monitor);
    udev_unref(context);
    return nullptr;
  }
  return std::make_unique<UdevArrivals>(context, monitor);
}

}  // namespace brightpass
