#include "platform/qt/qt_text.hpp"

#include <QByteArrayView>
#include <QStringDecoder>

namespace brightpass {

std::optional<QString> path_to_qstring(const std::filesystem::path& path) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text =
      decoder.decode(QByteArrayView(path.native().data(), static_cast<qsizetype>(path.native().size())));
  if (decoder.hasError()) return std::nullopt;
  return text;
}

}  // namespace brightpass
