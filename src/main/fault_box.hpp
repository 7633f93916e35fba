// The error box of a crash report: title "Error", critical icon, an OK button, owned by no
// window, the report as plain text. Shown from whichever thread faults.
// Threads: any thread. On the GUI thread the box is shown at once; on any other thread the call
// has the GUI thread show it and waits until it is closed, while the faulting thread alone is
// held up. Returns at once when no QApplication can show it: before it exists, once it is being
// destroyed, or when the GUI thread never gets to the box because the application ends first.
#pragma once

#include <string>

namespace brightpass {

void show_fault_box(const std::string& report);

}  // namespace brightpass
