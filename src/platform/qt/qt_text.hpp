// Our texts are UTF-8 std::strings; Qt's are QStrings. The one conversion between them, and the
// one for the system's paths.
// Threads: any.
#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <string_view>

namespace brightpass {

inline QString to_qstring(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The path as text for Qt (e.g. QProcess); nothing when the system's path is not valid Unicode,
// since a lossy conversion would name another file.
std::optional<QString> path_to_qstring(const std::filesystem::path& path);

}  // namespace brightpass
