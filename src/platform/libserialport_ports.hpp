// The real serial ports, through libserialport: the port lister for discovery and the opener
// for the upload.
// Threads: any thread; each device worker makes its own. libserialport's error texts come from
// the calling thread's last OS error, so a failure is read on the thread that met it.
#pragma once

#include "platform/port_lister.hpp"
#include "platform/serial_port.hpp"

namespace brightpass {

class LibserialportLister final : public PortLister {
 public:
  std::expected<std::vector<PortInfo>, std::string> list_ports() override;
};

class LibserialportOpener final : public SerialPortOpener {
 public:
  std::expected<std::unique_ptr<SerialPort>, std::string> open(const std::string& name) override;
};

}  // namespace brightpass
