// The application's own version, fixed by the build (CMake's project version).
// Any thread may read it.
#pragma once

#include <string_view>

namespace brightpass {

inline constexpr std::string_view APP_VERSION = BRIGHTPASS_VERSION;

}  // namespace brightpass
