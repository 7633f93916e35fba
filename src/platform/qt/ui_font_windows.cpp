#include "platform/qt/ui_font.hpp"

#include <QFontDatabase>

namespace brightpass {

QStringList ui_font_families() {
  // Windows' font database holds the installed faces only: a face it does not list (Segoe UI on
  // wine or a stripped-down image, or the system's message font where that names a missing face)
  // would be matched to a serif by the system, style hint or not.
  const QStringList candidates{
      QStringLiteral("Segoe UI"),
      QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
      QStringLiteral("Tahoma"),
      QStringLiteral("Microsoft Sans Serif"),
      QStringLiteral("Arial"),
      // What wine draws with where it has no Windows faces: the host's, through fontconfig.
      QStringLiteral("DejaVu Sans"),
      QStringLiteral("Liberation Sans"),
      QStringLiteral("Noto Sans"),
  };
  QStringList families;
  for (const QString& family : candidates) {
    if (!family.isEmpty() && !families.contains(family) && QFontDatabase::hasFamily(family)) families.append(family);
  }
  return families;
}

}  // namespace brightpass
