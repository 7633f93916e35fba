// The configuration line: the one message the app sends to a device, which keeps it in its
// EEPROM. The device's own program parses it, so the format binds to the byte.
// Threads: a pure function; any thread.
#pragma once

#include <string>

#include "pages/main_page/upload_request.hpp"

namespace brightpass {

// The 15 fields of the request joined by "|" and ended by one line feed. Choices become the
// device's codes; texts are written as their UTF-8 bytes, unescaped and unchecked (the page
// refuses "|" and line breaks before a request is built). Cannot fail.
std::string format_configuration_line(const UploadRequest& request);

}  // namespace brightpass
