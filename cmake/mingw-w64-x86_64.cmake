# Cross-compiles for Windows x86-64 with Debian's mingw-w64 (POSIX threads, for std::thread).
# The libraries come from the cache that scripts/windows/deps.sh fills; its place is
# BRIGHTPASS_WINDOWS_DEPS (a CMake variable or the environment), ~/.cache/brightpass-windows
# when neither is set. The same file builds those libraries, so they and the app agree on the
# compiler and its flags.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)

if(NOT BRIGHTPASS_WINDOWS_DEPS)
  if(DEFINED ENV{BRIGHTPASS_WINDOWS_DEPS} AND NOT "$ENV{BRIGHTPASS_WINDOWS_DEPS}" STREQUAL "")
    set(BRIGHTPASS_WINDOWS_DEPS "$ENV{BRIGHTPASS_WINDOWS_DEPS}")
  else()
    set(BRIGHTPASS_WINDOWS_DEPS "$ENV{HOME}/.cache/brightpass-windows")
  endif()
endif()
# try_compile projects read this file again; they need the same place.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRIGHTPASS_WINDOWS_DEPS)

# One prefix per library, so a library that changes version is replaced whole.
set(_prefixes)
foreach(_dep IN ITEMS qt curl sodium serialport gtest backtrace headers)
  list(APPEND _prefixes "${BRIGHTPASS_WINDOWS_DEPS}/${_dep}")
endforeach()

# Look for libraries, headers and packages only in the mingw sysroot and the cache (never in the
# build machine's /usr); programs such as moc come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${_triple} ${_prefixes})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the cache's .pc files.
set(_pc)
foreach(_p IN LISTS _prefixes)
  list(APPEND _pc "${_p}/lib/pkgconfig")
endforeach()
string(REPLACE ";" ":" _pc "${_pc}")
set(ENV{PKG_CONFIG_LIBDIR} "${_pc}")
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# Test programs (CTest, GoogleTest discovery) run under wine, with the DLLs of the cache.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${BRIGHTPASS_WINDOWS_DEPS}")
endif()
