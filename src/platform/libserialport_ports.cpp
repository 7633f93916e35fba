#include "platform/libserialport_ports.hpp"

#include <libserialport.h>

#include <algorithm>
#include <climits>

#include "platform/ascii.hpp"
#include "platform/serial_flow_control.hpp"
#include "platform/serial_port_system.hpp"

namespace brightpass {

namespace {

constexpr int DEVICE_BAUD_RATE = 115200;
constexpr int DEVICE_DATA_BITS = 8;
constexpr int DEVICE_STOP_BITS = 1;

struct PortListFree {
  void operator()(sp_port** list) const { sp_free_port_list(list); }
};
struct PortFree {
  void operator()(sp_port* port) const { sp_free_port(port); }
};
struct ConfigFree {
  void operator()(sp_port_config* config) const { sp_free_config(config); }
};
using PortList = std::unique_ptr<sp_port*, PortListFree>;
using PortHandle = std::unique_ptr<sp_port, PortFree>;
using ConfigHandle = std::unique_ptr<sp_port_config, ConfigFree>;

// The OS's text for the calling thread's last failure. Must be read right after the failing call.
std::string last_os_error() {
  // A status text holds no line break of its own.
  std::string text(trim(last_serial_error_text()));
  return text.empty() ? std::string("Unknown error") : text;
}

// libserialport has a text of its own only for failures the OS reported.
std::string error_text(sp_return code) {
  switch (code) {
    case SP_ERR_FAIL:
      return last_os_error();
    case SP_ERR_ARG:
      return "Invalid argument";
    case SP_ERR_MEM:
      return "Out of memory";
    case SP_ERR_SUPP:
      return "Not supported";
    case SP_OK:
      break;
  }
  return "Unknown error";
}

PortKind kind_of(sp_transport transport) {
  switch (transport) {
    case SP_TRANSPORT_USB:
      return PortKind::Usb;
    case SP_TRANSPORT_BLUETOOTH:
      return PortKind::Bluetooth;
    case SP_TRANSPORT_NATIVE:
      break;
  }
  return PortKind::Other;
}

// In steps, because a Leonardo jumps to its bootloader when DTR drops while its port runs at
// 1200 baud, and libserialport changes the modem lines before the baud rate when both come in
// one call. First any hardware handshake another program left on, which libserialport cannot
// clear, with speed and lines kept as they are. Then the line settings alone: a new
// configuration leaves every item it is not given unchanged, and "no flow control" keeps DTR and
// RTS at their levels, so neither drops while the port may still be at another program's 1200
// baud. Then, at 115200, DTR and RTS off.
std::expected<void, std::string> apply_device_settings(sp_port* port) {
  sp_port_config* raw_config = nullptr;
  if (const sp_return made = sp_new_config(&raw_config); made != SP_OK) return std::unexpected(error_text(made));
  const ConfigHandle config(raw_config);
  if (!clear_hardware_flow_control(port)) return std::unexpected(last_os_error());
  sp_set_config_baudrate(config.get(), DEVICE_BAUD_RATE);
  sp_set_config_bits(config.get(), DEVICE_DATA_BITS);
  sp_set_config_parity(config.get(), SP_PARITY_NONE);
  sp_set_config_stopbits(config.get(), DEVICE_STOP_BITS);
  sp_set_config_flowcontrol(config.get(), SP_FLOWCONTROL_NONE);
  if (const sp_return set = sp_set_config(port, config.get()); set != SP_OK) return std::unexpected(error_text(set));
  if (const sp_return dtr = sp_set_dtr(port, SP_DTR_OFF); dtr != SP_OK) return std::unexpected(error_text(dtr));
  if (const sp_return rts = sp_set_rts(port, SP_RTS_OFF); rts != SP_OK) return std::unexpected(error_text(rts));
  return {};
}

class LibserialportPort final : public SerialPort {
 public:
  explicit LibserialportPort(PortHandle port) : port_(std::move(port)) {}
  LibserialportPort(const LibserialportPort&) = delete;
  LibserialportPort& operator=(const LibserialportPort&) = delete;
  // Nothing to report a failed close to: the attempt has already had its outcome.
  ~LibserialportPort() override { sp_close(port_.get()); }

  sp_port* handle() const { return port_.get(); }

  std::expected<std::size_t, std::string> write(std::string_view bytes, std::chrono::milliseconds limit) override {
    // A limit of zero would mean "wait forever" to libserialport.
    const auto limit_ms = static_cast<unsigned int>(std::clamp<long long>(limit.count(), 1, UINT_MAX));
    const sp_return written = sp_blocking_write(port_.get(), bytes.data(), bytes.size(), limit_ms);
    if (written < 0) return std::unexpected(error_text(written));
    return static_cast<std::size_t>(written);
  }

 private:
  PortHandle port_;
};

}  // namespace

std::expected<std::vector<PortInfo>, std::string> LibserialportLister::list_ports() {
  sp_port** raw_list = nullptr;
  const sp_return listed = sp_list_ports(&raw_list);
  const PortList list(raw_list);
  if (listed != SP_OK) return std::unexpected(error_text(listed));
  std::vector<PortInfo> ports;
  for (sp_port** entry = list.get(); *entry != nullptr; ++entry) {
    PortInfo info;
    info.name = sp_get_port_name(*entry);
    info.kind = kind_of(sp_get_port_transport(*entry));
    if (info.kind == PortKind::Usb) {
      if (const char* product = usb_product_description(*entry)) info.product_description = product;
    }
    ports.push_back(std::move(info));
  }
  return ports;
}

std::expected<std::unique_ptr<SerialPort>, std::string> LibserialportOpener::open(const std::string& name) {
  sp_port* raw_port = nullptr;
  const sp_return found = sp_get_port_by_name(name.c_str(), &raw_port);
  PortHandle port(raw_port);
  // The library refuses a name it cannot find among the system's serial ports as a bad argument.
  if (found == SP_ERR_ARG) return std::unexpected(std::string("No such serial port"));
  if (found != SP_OK) return std::unexpected(error_text(found));
  if (const sp_return opened = sp_open(port.get(), SP_MODE_WRITE); opened != SP_OK) {
    // Windows finds out only here that a name is not a port; Linux, when it went since the lookup.
    if (opened == SP_ERR_FAIL && names_no_device(sp_last_error_code())) {
      return std::unexpected(std::string("No such serial port"));
    }
    return std::unexpected(error_text(opened));
  }
  // From here on, dropping it closes the port, after a failed setting too.
  auto open_port = std::make_unique<LibserialportPort>(std::move(port));
  if (auto applied = apply_device_settings(open_port->handle()); !applied) return std::unexpected(applied.error());
  return open_port;
}

}  // namespace brightpass
