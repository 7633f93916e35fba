// What the tests need to know about the platform they run on, for the few checks that exist on
// one platform only (each skipped elsewhere with its reason).
#pragma once

namespace brightpass::testing {

#ifdef _WIN32
inline constexpr bool ON_WINDOWS = true;
#else
inline constexpr bool ON_WINDOWS = false;
#endif

// Whether files carry POSIX permission bits (Windows has none; there, checks of them are moot).
inline constexpr bool POSIX_FILE_MODES = !ON_WINDOWS;

}  // namespace brightpass::testing
