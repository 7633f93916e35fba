#!/usr/bin/env bash
# Cross-builds the app and its tests for Windows x86-64, then lays out what ships:
#   build-windows/package/                      brightpass.exe with every DLL and Qt plugin it needs
#   build-windows/Brightpass-Setup-VERSION.exe  the installer
# The libraries come from scripts/windows/deps.sh (built once into a cache, see there).
#
#   scripts/windows/build.sh --core   without Qt, into build-windows-core/: the core, the release
#                                     command and the tests that need no window; no package
#   scripts/windows/build.sh --package  only what ships: the app, the package and the installer
set -euo pipefail
cd "$(dirname "$0")/../.."

triple=x86_64-w64-mingw32
export BRIGHTPASS_WINDOWS_DEPS=${BRIGHTPASS_WINDOWS_DEPS:-$HOME/.cache/brightpass-windows}
deps=$BRIGHTPASS_WINDOWS_DEPS

# Same compiler cache as the Linux build, when there is one.
if command -v ccache >/dev/null; then export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}; fi

if [[ ${1:-} == --core ]]; then
  scripts/windows/deps.sh --core
  started=$(date +%s)
  cmake --preset windows-core >/dev/null
  nice cmake --build --preset windows-core
  echo "Windows build without the window (core, tools, tests): $(( $(date +%s) - started )) s"
  exit 0
fi

scripts/windows/deps.sh

started=$(date +%s)
cmake --preset windows ${BRIGHTPASS_VERSION:+"-DBRIGHTPASS_VERSION=$BRIGHTPASS_VERSION"} >/dev/null
# What ships first, so the package and installer exist even while a test does not build.
nice cmake --build --preset windows --target brightpass brightpass_release

out=build-windows
package=$out/package
rm -rf "$package"
mkdir -p "$package/plugins/platforms" "$package/plugins/styles"
cp "$out/brightpass.exe" "$package/"
cp "$deps/qt/plugins/platforms/qwindows.dll" "$package/plugins/platforms/"
if [[ -f "$deps/qt/plugins/styles/qwindowsvistastyle.dll" ]]; then
  cp "$deps/qt/plugins/styles/qwindowsvistastyle.dll" "$package/plugins/styles/"
fi
# Qt finds its plugins beside the executable, not where the libraries were built.
printf '[Paths]\nPrefix = .\nPlugins = plugins\n' > "$package/qt.conf"

# Every DLL that the executable and the plugins import, and what those import in turn; a name
# found nowhere here must be one of Windows' own.
search=(
  "$deps/qt/bin" "$deps/serialport/bin" "$deps/curl/bin" "$deps/sodium/bin"
  "$(dirname "$($triple-g++-posix -print-file-name=libstdc++-6.dll)")"
  "$(dirname "$($triple-g++-posix -print-file-name=libwinpthread-1.dll)")"
  /usr/$triple/lib
)
imports() { $triple-objdump -p "$1" | awk '/DLL Name:/ {print $3}'; }
find_dll() {
  local name=$1 dir f
  for dir in "${search[@]}"; do
    f=$(find "$dir" -maxdepth 1 -iname "$name" -type f 2>/dev/null | head -n 1)
    [[ -n "$f" ]] && { echo "$f"; return 0; }
  done
  return 1
}
declare -A seen=()
queue=("$package/brightpass.exe" "$package"/plugins/*/*.dll)
while [[ ${#queue[@]} -gt 0 ]]; do
  file=${queue[0]}; queue=("${queue[@]:1}")
  for name in $(imports "$file"); do
    key=${name,,}
    [[ -n "${seen[$key]:-}" ]] && continue
    seen[$key]=1
    if dll=$(find_dll "$name"); then
      cp "$dll" "$package/"
      queue+=("$package/$(basename "$dll")")
    elif ! grep -qixF "$name" packaging/windows/system-dlls.txt; then
      echo "$(basename "$file") needs $name, which is neither built here nor one of Windows' own" >&2
      exit 1
    fi
  done
done

# The libraries' debug information serves no one who installs the app (crash reports name the
# app's own functions from brightpass.exe's), and is most of their size. strip writes the time
# (or SOURCE_DATE_EPOCH) into the PE header; given each library's own time stamp instead, it
# keeps that one, so the same libraries give the same files on every build. brightpass.exe comes
# from the build with only the debug information that crash reports read (see
# brightpass_ship_debug_info in CMakeLists.txt); the linker's output is build-windows/full/.
pe_time() {
  local header
  header=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  od -An -tu4 -j$((header + 8)) -N4 "$1" | tr -d ' '
}
for dll in "$package"/*.dll "$package"/plugins/*/*.dll; do
  SOURCE_DATE_EPOCH=$(pe_time "$dll") $triple-strip --strip-debug "$dll"
done
# An update replaces only brightpass.exe, so the DLLs beside it are those of the first install.
# The release command refuses an executable that needs others; a change here needs a new
# installer for everyone (see the README).
expected=$(grep -v '^#' packaging/windows/installed-dlls.txt | sed '/^$/d' | tr 'A-Z' 'a-z' | sort)
actual=$(cd "$package" && ls *.dll | tr 'A-Z' 'a-z' | sort)
if [[ "$expected" != "$actual" ]]; then
  echo "The package's DLLs differ from packaging/windows/installed-dlls.txt:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
scripts/windows/installer.sh "$package" "$version" "$out/Brightpass-Setup-$version.exe"
du -sh "$package" "$out/Brightpass-Setup-$version.exe"
if [[ ${1:-} == --package ]]; then
  echo "Windows package and installer: $(( $(date +%s) - started )) s"
  exit 0
fi

nice cmake --build --preset windows
echo "Windows build (app, tools, tests, package, installer): $(( $(date +%s) - started )) s"
