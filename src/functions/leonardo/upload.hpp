// One upload attempt: prompt, find the device's port, write the configuration line, report.
// Threads: runs on the device worker's own thread; blocks it until the attempt ends.
#pragma once

#include "pages/main_page/upload_request.hpp"

namespace brightpass {

// Every step is reported as a status text on the request's sender.
void run_upload(UploadRequest request);

}  // namespace brightpass
