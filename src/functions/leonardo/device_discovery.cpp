#include "functions/leonardo/device_discovery.hpp"

#include <algorithm>
#include <vector>

#include "platform/ascii.hpp"

namespace brightpass {

namespace {

// ASCII folding is enough: no other character lowercases to a letter of "bootloader", so this
// gives the same answer as full Unicode lowercasing, and it leaves UTF-8 bytes alone.
bool names_bootloader(std::string_view description) {
  constexpr std::string_view BOOTLOADER = "bootloader";
  const auto folded_equal = [](char a, char b) { return ascii_lower(a) == b; };
  return std::ranges::search(description, BOOTLOADER, folded_equal).begin() != description.end();
}

// Names compare byte for byte: "COM3" and "com3" are different ports.
std::vector<std::string> qualifying_names(const std::vector<PortInfo>& ports) {
  std::vector<std::string> names;
  for (const PortInfo& port : ports) {
    if (qualifies(port)) names.push_back(port.name);
  }
  return names;
}

}  // namespace

bool qualifies(const PortInfo& port) {
  return port.kind == PortKind::Usb && port.product_description && !names_bootloader(*port.product_description);
}

bool PausingArrivals::wait(std::chrono::milliseconds limit) {
  pause_(std::min(limit, DISCOVERY_PASS_PAUSE));
  return true;
}

std::expected<std::string, std::string> find_device_port(PortLister& lister, DeviceArrivals& arrivals) {
  // The library's own text is dropped: the user can do nothing with it.
  auto listed = lister.list_ports();
  if (!listed) return std::unexpected(std::string(PORT_LISTING_FAILED));
  // Taken once: a port that was present when the user pressed Save is never the device.
  const std::vector<std::string> baseline = qualifying_names(*listed);

  int follow_ups = 0;
  std::chrono::milliseconds follow_up_gap = DISCOVERY_PASS_PAUSE;
  for (;;) {
    listed = lister.list_ports();
    if (!listed) return std::unexpected(std::string(PORT_LISTING_FAILED));
    std::vector<std::string> candidates = qualifying_names(*listed);
    std::erase_if(candidates, [&](const std::string& name) { return std::ranges::find(baseline, name) != baseline.end(); });
    if (candidates.size() == 1) return std::move(candidates.front());
    if (candidates.size() > 1) return std::unexpected(std::string(MULTIPLE_NEW_PORTS));
    std::chrono::milliseconds limit = DISCOVERY_SLOW_POLL;
    if (follow_ups > 0) {
      --follow_ups;
      limit = follow_up_gap;
      follow_up_gap *= 2;
    }
    if (arrivals.wait(limit)) {
      follow_ups = FOLLOW_UPS_AFTER_NOTICE;
      follow_up_gap = DISCOVERY_PASS_PAUSE;
    }
  }
}

}  // namespace brightpass
