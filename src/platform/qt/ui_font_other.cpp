#include "platform/qt/ui_font.hpp"

namespace brightpass {

QStringList ui_font_families() { return {}; }

}  // namespace brightpass
