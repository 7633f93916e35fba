// The serial ports present, as device discovery sees them, and the interface that lists them.
// The real lister wraps libserialport (libserialport_ports.hpp); tests pass scripted ones.
// Threads: each device worker uses its own lister, on its own thread; list_ports blocks it.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace brightpass {

// libserialport cannot tell a PCI port from any other built-in one: those are Other.
enum class PortKind { Usb, Pci, Bluetooth, Other };

struct PortInfo {
  std::string name;  // as the system names the port ("COM7", "/dev/ttyACM0")
  PortKind kind = PortKind::Other;
  // The USB product description, the device's name as the system shows it; only USB ports have one.
  std::optional<std::string> product_description;

  bool operator==(const PortInfo&) const = default;
};

class PortLister {
 public:
  virtual ~PortLister() = default;
  // Every serial port present now, or the library's error text.
  virtual std::expected<std::vector<PortInfo>, std::string> list_ports() = 0;
};

}  // namespace brightpass
