// The snapshot of the form that an accepted Save hands to one device worker. A deep copy: later
// edits of the form never reach a running attempt. Owned by the worker's thread.
#pragma once

#include "base/status_channel.hpp"
#include "functions/leonardo/device_configuration.hpp"

namespace brightpass {

struct UploadRequest : DeviceConfiguration {
  StatusSender status_sender;   // this worker's own clone
  bool device_flashed = false;  // false: first-device wordings; true: further-device wordings

  // Equal in every value, and the senders feed the same channel.
  bool operator==(const UploadRequest&) const = default;
};

}  // namespace brightpass
