// Scripted stand-ins for the edges that cannot exist here: the system's port list and a device's
// serial port. Shared by the discovery and upload tests.
// Threads: used on the test's own thread only.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device_arrivals.hpp"
#include "platform/port_lister.hpp"
#include "platform/serial_port.hpp"

namespace brightpass::testing {

using Listing = std::expected<std::vector<PortInfo>, std::string>;

inline PortInfo usb(std::string name, std::optional<std::string> product) {
  return PortInfo{std::move(name), PortKind::Usb, std::move(product)};
}
inline PortInfo other_kind(std::string name, PortKind kind) { return PortInfo{std::move(name), kind, std::nullopt}; }
inline Listing listing_failure() { return std::unexpected(std::string("udev enumeration failed")); }

// Answers each listing with the next scripted result. Running past the script is a test fault:
// it fails the listing rather than letting discovery wait for ever.
class ScriptedLister final : public PortLister {
 public:
  explicit ScriptedLister(std::vector<Listing> script) : script_(script.begin(), script.end()) {}

  Listing list_ports() override {
    ++calls;
    if (on_list) on_list();
    if (script_.empty()) {
      ADD_FAILURE() << "discovery listed the ports more often than scripted";
      return std::unexpected(std::string("script exhausted"));
    }
    Listing next = std::move(script_.front());
    script_.pop_front();
    return next;
  }

  int calls = 0;
  std::function<void()> on_list;  // runs at every listing, before it answers

 private:
  std::deque<Listing> script_;
};

// What a fake device's port saw; outlives the port so tests can look after it was dropped.
struct PortRecord {
  std::vector<std::string> opened;  // names, in order
  std::vector<std::string> writes;
  std::vector<std::chrono::milliseconds> write_limits;
  bool is_open = false;
};

class RecordingOpener final : public SerialPortOpener {
 public:
  // What the next write does: take every byte (default), fail with a text, or take only some.
  std::optional<std::string> open_error;
  std::optional<std::string> write_error;
  std::optional<std::size_t> bytes_taken;
  PortRecord record;

  std::expected<std::unique_ptr<SerialPort>, std::string> open(const std::string& name) override {
    record.opened.push_back(name);
    if (open_error) return std::unexpected(*open_error);
    record.is_open = true;
    return std::make_unique<Port>(*this);
  }

 private:
  class Port final : public SerialPort {
   public:
    explicit Port(RecordingOpener& owner) : owner_(owner) {}
    ~Port() override { owner_.record.is_open = false; }
    std::expected<std::size_t, std::string> write(std::string_view bytes, std::chrono::milliseconds limit) override {
      owner_.record.writes.emplace_back(bytes);
      owner_.record.write_limits.push_back(limit);
      if (owner_.write_error) return std::unexpected(*owner_.write_error);
      return owner_.bytes_taken.value_or(bytes.size());
    }

   private:
    RecordingOpener& owner_;
  };
};

// The system's device notices: each wait returns at once with the next scripted answer (a notice,
// or none within the limit) and records the limit it was given. Past the script, no notice.
class ScriptedArrivals final : public DeviceArrivals {
 public:
  explicit ScriptedArrivals(std::vector<bool> notices) : notices_(notices.begin(), notices.end()) {}

  bool wait(std::chrono::milliseconds limit) override {
    limits.push_back(limit);
    if (notices_.empty()) return false;
    const bool noticed = notices_.front();
    notices_.pop_front();
    return noticed;
  }

  std::vector<std::chrono::milliseconds> limits;

 private:
  std::deque<bool> notices_;
};

// Records each wait instead of waiting.
struct RecordedSleeps {
  std::vector<std::chrono::milliseconds> waits;
  auto sleeper() {
    return [this](std::chrono::milliseconds duration) { waits.push_back(duration); };
  }
};

}  // namespace brightpass::testing
