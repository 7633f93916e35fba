#include "platform/device_arrivals.hpp"

#include <dlfcn.h>
#include <libudev.h>
#include <linux/filter.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <vector>

namespace brightpass {

namespace {

// libudev is opened by the first watcher, not at start-up: only a device worker needs it, and
// linked it would be loaded and bound before the first frame (about 120 kB of memory). Where it
// cannot be opened, there are no notices, as without device events.
struct Udev {
  decltype(&udev_new) new_context = nullptr;
  decltype(&udev_unref) unref = nullptr;
  decltype(&udev_monitor_new_from_netlink) monitor_new_from_netlink = nullptr;
  decltype(&udev_monitor_filter_add_match_subsystem_devtype) monitor_filter_add_match_subsystem_devtype = nullptr;
  decltype(&udev_monitor_enable_receiving) monitor_enable_receiving = nullptr;
  decltype(&udev_monitor_get_fd) monitor_get_fd = nullptr;
  decltype(&udev_monitor_receive_device) monitor_receive_device = nullptr;
  decltype(&udev_monitor_unref) monitor_unref = nullptr;
  decltype(&udev_device_unref) device_unref = nullptr;
  bool found = false;
};

template <typename Function>
bool find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

const Udev& udev_library() {
  static const Udev udev = [] {
    Udev functions;
    // Never closed: it stays for the rest of the process, as a linked library would.
    void* library = dlopen("libudev.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return functions;
    functions.found = find(library, "udev_new", functions.new_context) && find(library, "udev_unref", functions.unref) &&
                      find(library, "udev_monitor_new_from_netlink", functions.monitor_new_from_netlink) &&
                      find(library, "udev_monitor_filter_add_match_subsystem_devtype",
                           functions.monitor_filter_add_match_subsystem_devtype) &&
                      find(library, "udev_monitor_enable_receiving", functions.monitor_enable_receiving) &&
                      find(library, "udev_monitor_get_fd", functions.monitor_get_fd) &&
                      find(library, "udev_monitor_receive_device", functions.monitor_receive_device) &&
                      find(library, "udev_monitor_unref", functions.monitor_unref) &&
                      find(library, "udev_device_unref", functions.device_unref);
    return functions;
  }();
  return udev;
}

// Serial ports are terminals to the kernel: their devices are in the "tty" subsystem, the one
// the port listing reads.
constexpr const char* PORT_SUBSYSTEM = "tty";

// The kernel's events pass libudev's socket filter unread (it reads only udev's own header), so
// every device event of the machine would wake the waiter, for libudev to drop it. This filter
// has the kernel keep only terminals' events. An event is "ACTION@DEVPATH\0" followed by
// "ACTION=...\0DEVPATH=...\0SUBSYSTEM=...\0" and more: with H the length of the first string,
// SUBSYSTEM= starts at 2H + 17. Classic BPF cannot loop, so the first string's end is sought
// byte by byte up to a bound; a longer one is passed on for libudev to judge.
std::vector<sock_filter> terminal_events_filter() {
  constexpr std::uint32_t LONGEST_FIRST_STRING = 255;
  constexpr auto statement = [](std::uint16_t code, std::uint32_t k) { return sock_filter{code, 0, 0, k}; };
  constexpr auto jump_if_equal = [](std::uint32_t k, std::uint8_t if_equal, std::uint8_t if_not) {
    return sock_filter{BPF_JMP | BPF_JEQ | BPF_K, if_equal, if_not, k};
  };
  std::vector<sock_filter> program;
  // Per position: its byte; if it is the end, X = the position and on to the check, which comes
  // after the four instructions of each position and the "pass" that ends the search.
  constexpr std::uint32_t CHECK_START = (LONGEST_FIRST_STRING - 1) * 4 + 1;
  for (std::uint32_t at = 1; at < LONGEST_FIRST_STRING; ++at) {
    program.push_back(statement(BPF_LD | BPF_B | BPF_ABS, at));
    program.push_back(jump_if_equal(0, 0, 2));
    program.push_back(statement(BPF_LDX | BPF_IMM, at));
    // A jump counts from the instruction after it.
    program.push_back(statement(BPF_JMP | BPF_JA, CHECK_START - static_cast<std::uint32_t>(program.size() + 1)));
  }
  program.push_back(statement(BPF_RET | BPF_K, 0xffffffff));
  // A = 2H + 17, the start of "SUBSYSTEM=", then compare "SUBSYSTEM=tty\0" four bytes at a time.
  program.push_back(statement(BPF_MISC | BPF_TXA, 0));
  program.push_back(statement(BPF_ALU | BPF_ADD | BPF_X, 0));
  program.push_back(statement(BPF_ALU | BPF_ADD | BPF_K, 17));
  program.push_back(statement(BPF_MISC | BPF_TAX, 0));
  constexpr std::uint32_t WORDS[] = {0x53554253 /* SUBS */, 0x59535445 /* YSTE */, 0x4d3d7474 /* M=tt */};
  for (std::size_t i = 0; i < std::size(WORDS); ++i) {
    program.push_back(statement(BPF_LD | BPF_W | BPF_IND, static_cast<std::uint32_t>(4 * i)));
    // Past the remaining words (2 instructions each) and the last two bytes' check to "drop".
    program.push_back(jump_if_equal(WORDS[i], 0, static_cast<std::uint8_t>(2 * (std::size(WORDS) - 1 - i) + 3)));
  }
  program.push_back(statement(BPF_LD | BPF_H | BPF_IND, 12));
  program.push_back(jump_if_equal(0x7900 /* y\0 */, 0, 1));
  program.push_back(statement(BPF_RET | BPF_K, 0xffffffff));
  program.push_back(statement(BPF_RET | BPF_K, 0));
  return program;
}

class UdevArrivals final : public DeviceArrivals {
 public:
  UdevArrivals(const Udev& library, udev* context, udev_monitor* monitor)
      : udev_(library), context_(context), monitor_(monitor) {}
  UdevArrivals(const UdevArrivals&) = delete;
  UdevArrivals& operator=(const UdevArrivals&) = delete;
  ~UdevArrivals() override {
    udev_.monitor_unref(monitor_);
    udev_.unref(context_);
  }

  bool wait(std::chrono::milliseconds limit) override {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    for (;;) {
      if (take_notices()) return true;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd watched{udev_.monitor_get_fd(monitor_), POLLIN, 0};
      const int ready = poll(&watched, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
      // A failed poll cannot say whether something came: counting it as a notice costs one listing.
      if (ready < 0 && errno != EINTR) return true;
    }
  }

 private:
  // Reads every event waiting on the socket; true if one was a terminal's. Where the kernel
  // could not take the filter, events of other subsystems come too, and libudev drops them here.
  bool take_notices() {
    bool noticed = false;
    for (;;) {
      errno = 0;
      udev_device* device = udev_.monitor_receive_device(monitor_);
      if (device == nullptr) {
        // Events were dropped when the socket's buffer overflowed: one of them may have been the port.
        if (errno != 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) noticed = true;
        return noticed;
      }
      noticed = true;
      udev_.device_unref(device);
    }
  }

  const Udev& udev_;
  udev* context_;
  udev_monitor* monitor_;
};

}  // namespace

std::unique_ptr<DeviceArrivals> watch_device_arrivals() {
  const Udev& library = udev_library();
  if (!library.found) return nullptr;
  udev* context = library.new_context();
  if (context == nullptr) return nullptr;
  // The kernel's own events rather than udev's: they come as soon as the port is listed, and
  // they come where no udev daemon runs (udev's are not sent there at all). The port is opened
  // only seconds later, when udev has long set it up.
  udev_monitor* monitor = library.monitor_new_from_netlink(context, "kernel");
  if (monitor == nullptr || library.monitor_filter_add_match_subsystem_devtype(monitor, PORT_SUBSYSTEM, nullptr) < 0 ||
      library.monitor_enable_receiving(monitor) < 0) {
    if (monitor != nullptr) library.monitor_unref(monitor);
    library.unref(context);
    return nullptr;
  }
  // Replaces libudev's filter, which it set when receiving was enabled; libudev still checks the
  // subsystem of what it reads, so a kernel that refuses this one only costs wake-ups.
  std::vector<sock_filter> filter = terminal_events_filter();
  const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  setsockopt(library.monitor_get_fd(monitor), SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program);
  return std::make_unique<UdevArrivals>(library, context, monitor);
}

}  // namespace brightpass
