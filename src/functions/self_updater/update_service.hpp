// The maker's update service as the app sees it: two plain GETs, each the service's base address
// (update_base_url: scheme and host, no trailing slash) followed by a fixed path. The only place
// that knows these paths.
// Threads: any.
#pragma once

#include <string>
#include <string_view>

namespace brightpass {

// The current version, as text.
inline constexpr std::string_view CURRENT_VERSION_PATH = "/brightpassapp/currentversion";
// The update package (see update_package.hpp).
inline constexpr std::string_view UPDATE_DOWNLOAD_PATH = "/brightpassapp";

inline std::string current_version_url(std::string_view base_url) {
  return std::string(base_url) + std::string(CURRENT_VERSION_PATH);
}

inline std::string update_download_url(std::string_view base_url) {
  return std::string(base_url) + std::string(UPDATE_DOWNLOAD_PATH);
}

}  // namespace brightpass
