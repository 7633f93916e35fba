#include "functions/leonardo/upload.hpp"

namespace brightpass {

void run_upload(UploadRequest request) { (void)request; }

}  // namespace brightpass
