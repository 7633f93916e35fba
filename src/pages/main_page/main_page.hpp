// The state of the Configuration page: the form's values that a device receives, the two texts
// the page shows back (Save caption, last status) and the wait the status announces, the flags
// of the upload flow, and the page's status sender. A plain value; nothing of it is ever stored
// on disk.
// Threads: GUI thread only.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/status_channel.hpp"
#include "functions/leonardo/device_configuration.hpp"
#include "functions/leonardo/upload_request.hpp"

namespace brightpass {

inline constexpr std::string_view SAVE_LABEL = "Save";
inline constexpr std::string_view CONFIG_SAVED_LABEL = "Config Saved!";

// A wait that a worker has begun and the status text tells of: a set pause has its length; a
// wait for something outside (the device) has none.
struct StatusWait {
  std::optional<std::chrono::milliseconds> length;
  bool operator==(const StatusWait&) const = default;
};

// The form's values (wifi_ssid ... proxy_manual_port, sso) are the DeviceConfiguration it derives
// from; the fields below are the page's own.
struct MainPage : DeviceConfiguration {
  explicit MainPage(StatusSender sender);

  std::string save_button_label{SAVE_LABEL};  // "Save" or "Config Saved!"
  std::string status;                         // last status text, empty
  // The wait `status` tells of, from its WaitBegun until the next status; empty. The view shows
  // the text alone; this is what an indicator of the wait's progress would read.
  std::optional<StatusWait> status_wait;
  // Never used to send: each accepted Save gives its worker a clone, and this one keeps the
  // channel open for the whole run.
  StatusSender status_sender;
  bool keep_values = false;     // "Flash multiple ..." ticked
  bool device_flashed = false;  // news of a first device written arrived since creation or Clear
  bool peap_identity_same_as_service_account = false;

  // Every field back to its initial value; the sender stays.
  void reset();

  UploadRequest build_upload_request() const;

  // Equal in every field; the senders must feed the same channel.
  bool operator==(const MainPage&) const = default;
};

}  // namespace brightpass
