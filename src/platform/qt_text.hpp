// Our texts are UTF-8 std::strings; Qt's are QStrings. The one conversion between them.
// Threads: any.
#pragma once

#include <QString>
#include <string_view>

namespace brightpass {

inline QString to_qstring(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace brightpass
