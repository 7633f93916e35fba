#include "platform/qt/message_box.hpp"

#include <system_error>

#include "platform/utf16_windows.hpp"

namespace brightpass {

std::expected<bool, std::string> show_message_box(MessageBoxForm form, std::string_view title, std::string_view text) {
  UINT type = 0;
  switch (form) {
    case MessageBoxForm::Error:
      type = MB_ICONERROR | MB_OK;
      break;
    case MessageBoxForm::Notice:
      type = MB_ICONINFORMATION | MB_OK;
      break;
    case MessageBoxForm::Question:
      type = MB_ICONINFORMATION | MB_YESNO;
      break;
  }
  // Task-modal: the calling thread's own windows (the app's window, on the GUI thread) take no
  // input while the box is open; a worker thread has none, so there the window stays usable.
  // In front, as the box a user must answer: nothing else of the app asks for the focus then.
  type |= MB_TASKMODAL | MB_SETFOREGROUND;
  const int answer = MessageBoxW(nullptr, utf16_from_utf8(text).c_str(), utf16_from_utf8(title).c_str(), type);
  if (answer == 0) return std::unexpected(std::system_category().message(static_cast<int>(GetLastError())));
  return answer == IDYES;
}

bool message_box_needs_application() { return false; }

}  // namespace brightpass
