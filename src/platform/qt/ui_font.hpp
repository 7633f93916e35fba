// The faces the app's text is drawn in, as the system needs them named.
// Threads: GUI thread, after the QApplication exists.
#pragma once

#include <QStringList>

namespace brightpass {

// The font families for the app's text, in order of preference, each one installed; empty to
// keep the system's UI font as it is. On Windows: Segoe UI (the face the page is designed in),
// then the system's UI face, then sans-serif faces that a system without either has: a font
// naming a face that is not installed is otherwise drawn in a serif. Elsewhere the desktop's
// own face (fontconfig resolves it, to a sans-serif unless the user chose otherwise).
QStringList ui_font_families();

}  // namespace brightpass
