#include "platform/qt/qt_text.hpp"

namespace brightpass {

std::optional<QString> path_to_qstring(const std::filesystem::path& path) {
  const QString text = QString::fromStdWString(path.native());
  if (!text.isValidUtf16()) return std::nullopt;
  return text;
}

}  // namespace brightpass
