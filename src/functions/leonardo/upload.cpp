#include "functions/leonardo/upload.hpp"

#include <memory>

#include "functions/leonardo/configuration_line.hpp"
#include "functions/leonardo/device_discovery.hpp"
#include "platform/libserialport_ports.hpp"

namespace brightpass {

namespace {

constexpr std::string_view FAILURE_ADVICE =
    "Updating of the Brightpass has failed. Please remove it from this device and click the 'Config Saved!' button "
    "and follow the instructions. If you continue to see this error, please close, and reopen the app.";

std::string failure_report(std::string_view error) {
  std::string report = "Error writing to EEPROM: ";
  report += error;
  report += '\n';
  report += FAILURE_ADVICE;
  return report;
}

// Tells the attempt's turn when each listing of its discovery begins.
class ListingsCountedBy final : public PortLister {
 public:
  ListingsCountedBy(WriteTurn& turn, PortLister& lister) : turn_(turn), lister_(lister) {}
  std::expected<std::vector<PortInfo>, std::string> list_ports() override {
    turn_.listing_started();
    return lister_.list_ports();
  }

 private:
  WriteTurn& turn_;
  PortLister& lister_;
};

}  // namespace

std::expected<void, std::string> write_configuration(SerialPortOpener& opener, const std::string& port_name,
                                                     std::string_view line, const Sleeper& sleeper) {
  auto opened = opener.open(port_name);
  if (!opened) return std::unexpected("Error opening serial port: " + opened.error());
  // Dropped on every way out of here, which closes the port.
  const std::unique_ptr<SerialPort> port = std::move(*opened);
  sleeper(OPEN_WAIT);
  const auto written = port->write(line, WRITE_LIMIT);
  if (!written) return std::unexpected("Error writing to serial port: " + written.error());
  // A write that runs out of time still returns a count, not an error, so it is caught here: 80
  // bytes taken of 120 gives "timed out after writing 80 of 120 bytes".
  if (*written < line.size()) {
    return std::unexpected("Error writing to serial port: timed out after writing " + std::to_string(*written) +
                           " of " + std::to_string(line.size()) + " bytes");
  }
  return {};
}

void run_upload(UploadRequest request, WriteTurn turn, PortLister& lister, DeviceArrivals& arrivals,
                SerialPortOpener& opener, const Sleeper& sleeper) {
  const StatusSender& status = request.status_sender;
  // A refused send means nobody is listening any more: end without another step.
  const std::string_view prompt = request.device_flashed ? NEXT_DEVICE_PROMPT : FIRST_DEVICE_PROMPT;
  if (!status.send(WaitBegun{std::string(prompt), std::nullopt})) return;

  ListingsCountedBy counted(turn, lister);
  const auto port_name = find_device_port(counted, arrivals);
  if (!port_name) {
    status.send(StatusNote{"Error finding Brightpass port: " + port_name.error()});
    return;
  }
  turn.port_found();
  const std::string settling = "Waiting 3 seconds for Brightpass to register on port " + *port_name + ".";
  if (!status.send(WaitBegun{settling, SETTLE_WAIT})) return;
  sleeper(SETTLE_WAIT);
  // An attempt of an earlier Save may be about to write the same device: its older line must not
  // be the one that stays.
  turn.wait_for_earlier_writes();
  // What the user waits through from here is the pause after opening; the write itself is short.
  if (!status.send(WaitBegun{std::string(WRITING_TO_EEPROM), OPEN_WAIT})) return;

  const std::string line = format_configuration_line(request);
  const auto written = write_configuration(opener, *port_name, line, sleeper);
  { const WriteTurn closed = std::move(turn); }
  if (!written) {
    status.send(StatusNote{failure_report(written.error())});
  } else {
    const bool first = !request.device_flashed;
    status.send(DeviceWritten{std::string(first ? FIRST_DEVICE_DONE : NEXT_DEVICE_DONE), first});
  }
}

void run_upload(UploadRequest request, WriteTurn turn) {
  LibserialportLister lister;
  LibserialportOpener opener;
  // Watching starts before discovery takes its baseline, so no arrival falls between the two.
  const std::unique_ptr<DeviceArrivals> notices = watch_device_arrivals();
  PausingArrivals pausing(sleep_on_this_thread);
  run_upload(std::move(request), std::move(turn), lister, notices ? *notices : static_cast<DeviceArrivals&>(pausing),
             opener, sleep_on_this_thread);
}

}  // namespace brightpass
