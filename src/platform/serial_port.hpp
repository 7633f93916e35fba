// The one serial port an upload writes to, and the interface that opens it. The real ones wrap
// libserialport (libserialport_ports.hpp); tests pass recording fakes.
// Threads: a port and its opener belong to the device worker's thread that made them.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace brightpass {

// An open port. Dropping it closes the port: there is no other way to close it.
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Writes `bytes` in one request, waiting at most `limit` for the device to take them. Gives the
  // number of bytes written, fewer than asked when the limit ran out, or the library's error text.
  virtual std::expected<std::size_t, std::string> write(std::string_view bytes, std::chrono::milliseconds limit) = 0;
};

class SerialPortOpener {
 public:
  virtual ~SerialPortOpener() = default;
  // Opens the port named `name` with the device's line settings: 115200 baud, 8 data bits, no
  // parity, 1 stop bit, no flow control, DTR and RTS inactive. The error is the library's text.
  virtual std::expected<std::unique_ptr<SerialPort>, std::string> open(const std::string& name) = 0;
};

}  // namespace brightpass
