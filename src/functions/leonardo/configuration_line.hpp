// The configuration line: the one message the app sends to a device, which keeps it in its
// EEPROM. The device's own program parses it, so the format binds to the byte.
// Threads: pure functions; any thread.
#pragma once

#include <string>

#include "functions/leonardo/device_configuration.hpp"
#include "functions/leonardo/upload_request.hpp"

namespace brightpass {

// The fields of the request (every value of DeviceConfiguration, in its order) joined by "|" and
// ended by one line feed. Choices become the device's codes; texts are written as their UTF-8
// bytes, unescaped and unchecked (the page refuses a Save whose values are not line_safe).
// Cannot fail.
std::string format_configuration_line(const UploadRequest& request);

// Whether every field of the line, as written, keeps the line's shape: no "|" (which would shift
// the device's fields), no line break (which would end the line early), and no other C0 control
// character or DEL. Bytes of UTF-8 characters beyond ASCII pass.
bool line_safe(const DeviceConfiguration& values);

}  // namespace brightpass
