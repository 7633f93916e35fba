// The error box of a crash report: title "Error", error icon, an OK button, owned by no window,
// the report as plain text. Shown from whichever thread faults.
// Threads: any thread. Which thread shows the box and which one waits for it is the system's
// message box's (platform/qt/message_box.hpp): on Windows the faulting thread shows it itself; with
// Qt's boxes the GUI thread shows it while the faulting thread alone waits. Returns once the box
// is closed, or at once when it cannot be shown (with Qt's boxes: when no QApplication can show
// it, before it exists, once it is being destroyed, or when the GUI thread never gets to the box
// because the application ends first).
#pragma once

#include <string>

namespace brightpass {

void show_fault_box(const std::string& report);

}  // namespace brightpass
