// The app's dark theme: Fusion style with the app's base palette, and the default text size.
// Threads: GUI thread, once, after the QApplication exists.
#pragma once

class QApplication;

namespace brightpass {

inline constexpr int DEFAULT_TEXT_PIXELS = 16;

void apply_theme(QApplication& app);

}  // namespace brightpass
