#include "app/fault_box.hpp"

#include "platform/qt/message_box.hpp"

namespace brightpass {

void show_fault_box(const std::string& report) {
  // A box that cannot be shown is passed over: the fault goes on to the previous handler.
  (void)show_message_box(MessageBoxForm::Error, "Error", report);
}

}  // namespace brightpass
