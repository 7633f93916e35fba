// The system's message box in the app's three forms, owned by no window; showing one blocks the
// calling thread until it is closed.
// Threads: any thread.
//  - Windows: the system's own box (MessageBoxW), in the system's look and font, shown by the
//    calling thread itself. On the GUI thread it holds the window's input until it is closed,
//    as a modal box does; on any other thread only that thread waits and the window stays usable.
//    No QApplication is needed.
//  - Elsewhere: Qt's box. On the GUI thread it is shown at once, modal. From any other thread the
//    GUI thread is asked to show it, not modal (the window stays usable), while the calling
//    thread alone waits. It cannot be shown without a QApplication: before it exists, once it is
//    being destroyed, or when the GUI thread never gets to the box because the application ends
//    first.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace brightpass {

enum class MessageBoxForm {
  Error,     // error icon, OK
  Notice,    // information icon, OK
  Question,  // information icon, Yes and No
};

// True for Yes; false for No and for OK. The error says why the box could not be shown.
std::expected<bool, std::string> show_message_box(MessageBoxForm form, std::string_view title, std::string_view text);

// Whether a box can be shown only while a QApplication exists (Qt's boxes) or at any time (the
// system's own).
bool message_box_needs_application();

}  // namespace brightpass
