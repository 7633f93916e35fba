// What the way of installing decides, fixed when the app is built: where its settings live and
// whether it updates itself. A source build reads brightpass.ini beside its executable and
// updates itself; the Linux package is owned by the package manager, so it reads the system's
// file and has no update code at all. The CMake settings BRIGHTPASS_SELF_UPDATE and
// BRIGHTPASS_SETTINGS_FILE reach only the translation unit of main().
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "base/settings.hpp"

#ifndef BRIGHTPASS_SELF_UPDATE
#define BRIGHTPASS_SELF_UPDATE 1
#endif

namespace brightpass {

// None when the file lies beside an executable that could not be found.
inline std::optional<std::filesystem::path> settings_file(
    [[maybe_unused]] const std::expected<std::filesystem::path, std::string>& executable) {
#ifdef BRIGHTPASS_SETTINGS_FILE
  return std::filesystem::path(BRIGHTPASS_SETTINGS_FILE);
#else
  if (!executable) return std::nullopt;
  return executable->parent_path() / SETTINGS_FILE_NAME;
#endif
}

}  // namespace brightpass
