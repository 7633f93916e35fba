#include "pages/main_page/main_page.hpp"

#include <utility>

namespace brightpass {

MainPage::MainPage(StatusSender sender) : status_sender(std::move(sender)) {}

void MainPage::reset() {
  StatusSender sender = std::move(status_sender);
  *this = MainPage(std::move(sender));
}

UploadRequest MainPage::build_upload_request() const {
  // The request takes the form's values whole; the page's own fields stay behind.
  return UploadRequest{static_cast<const DeviceConfiguration&>(*this), status_sender, device_flashed};
}

}  // namespace brightpass
