#!/bin/sh
# Runs a cross-built Windows program under wine (CTest, GoogleTest discovery):
#   wine-run.sh DEPS_DIR PROGRAM.exe [ARGS...]
# It finds the DLLs where they were built (the dependency cache, the mingw runtime), so that Qt
# finds its plugins beside them too.
set -e
deps=$1
shift
triple=x86_64-w64-mingw32
runtime=$(dirname "$($triple-g++-posix -print-file-name=libstdc++-6.dll)")
path=""
for dir in "$deps/qt/bin" "$deps/serialport/bin" "$deps/curl/bin" "$deps/sodium/bin" "$runtime" "/usr/$triple/lib"; do
  path="$path;Z:$(printf '%s' "$dir" | tr '/' '\\')"
done
WINEPATH="${path#;}${WINEPATH:+;$WINEPATH}"
WINEDEBUG=${WINEDEBUG:--all}
export WINEPATH WINEDEBUG
exec wine "$@"
