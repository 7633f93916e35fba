// What a worker thread (a device upload, the update installer) tells the page: one small struct
// per kind of news, each carrying the exact text the user is shown. The page reacts to the kind
// and shows the text; nobody reads meaning into a sentence. Values, copied freely.
// Threads: any.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <variant>

namespace brightpass {

// A line for the status area and nothing more: a step, a failure. (Not "StatusText": that is the
// view's widget that shows these lines.)
struct StatusNote {
  std::string text;
  bool operator==(const StatusNote&) const = default;
};

// The worker now waits, and `text` tells the user for what. `length` is how long when the wait
// is a set pause; empty when it lasts until something outside happens (a device is plugged in).
struct WaitBegun {
  std::string text;
  std::optional<std::chrono::milliseconds> length;
  bool operator==(const WaitBegun&) const = default;
};

// A device holds the configuration now. `first`: the attempt was started before the page had
// seen any device written (its request's device_flashed was false).
struct DeviceWritten {
  std::string text;
  bool first = false;
  bool operator==(const DeviceWritten&) const = default;
};

// A newer build has replaced the running executable; it runs from the next start.
struct UpdateInstalled {
  std::string text;
  bool operator==(const UpdateInstalled&) const = default;
};

using WorkerNews = std::variant<StatusNote, WaitBegun, DeviceWritten, UpdateInstalled>;

// For example `StatusNote("Error finding Brightpass port: …")`, `WaitBegun("Waiting …", 3000ms)`,
// `WaitBegun("Please …")` (no length), `DeviceWritten("Done! …", first)`.
std::string debug_string(const WorkerNews& news);

}  // namespace brightpass
