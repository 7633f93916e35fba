#!/usr/bin/env bash
# Builds the libraries of the Windows build from Debian's source packages with mingw-w64, into a
# cache outside the checkout: $BRIGHTPASS_WINDOWS_DEPS, or ~/.cache/brightpass-windows.
# Each library has its own prefix there, a log (logs/NAME.log) and a stamp (stamps/NAME): it is
# built again only when its source version or its recipe below changes.
#
#   scripts/windows/deps.sh            every library
#   scripts/windows/deps.sh --core     every library but Qt (for the build without the window)
#   scripts/windows/deps.sh qt curl    only those
#
# BRIGHTPASS_WINDOWS_JOBS sets the parallel jobs (default: 2). Builds run under nice.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
deps=${BRIGHTPASS_WINDOWS_DEPS:-$HOME/.cache/brightpass-windows}
jobs=${BRIGHTPASS_WINDOWS_JOBS:-2}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
triple=x86_64-w64-mingw32
export BRIGHTPASS_WINDOWS_DEPS=$deps
mkdir -p "$deps/src" "$deps/logs" "$deps/stamps" "$deps/build"

core_deps=(curl sodium serialport gtest backtrace headers)
# The libraries that need no window first: the build without Qt can start on them an hour sooner.
all_deps=("${core_deps[@]}" qt)

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
apt_updated=0
apt_update() {
  if [[ $apt_updated -eq 0 ]]; then
    $sudo apt-get update -qq
    apt_updated=1
  fi
}

install_packages() {
  local packages=(
    g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
    cmake ninja-build pkg-config make perl dpkg-dev xz-utils autoconf automake libtool patch
    qt6-base-dev qt6-base-dev-tools
    libboost1.74-dev nlohmann-json3-dev python3
    wine wine64 nsis xvfb xauth openbox
  )
  local missing=() p status
  for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  echo "Installing: ${missing[*]}"
  apt_update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The archive and keyring that apt already uses for Debian's binary packages.
debian_archive() {
  local uri="" security="" keyring="" f=/etc/apt/sources.list.d/debian.sources
  if [[ -f $f ]]; then
    uri=$(awk '/^URIs:/ && $2 !~ /security/ {print $2; exit}' "$f")
    security=$(awk '/^URIs:/ && $2 ~ /security/ {print $2; exit}' "$f")
    keyring=$(awk '/^Signed-By:/ {print $2; exit}' "$f")
  fi
  f=/etc/apt/sources.list
  if [[ -z "$uri" && -f $f ]]; then
    uri=$(awk '$1 == "deb" && $0 !~ /security/ {for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' "$f")
    security=$(awk '$1 == "deb" && $0 ~ /security/ {for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' "$f")
  fi
  uri=${uri:-http://deb.debian.org/debian}
  echo "$uri ${security:-${uri%/debian}/debian-security} ${keyring:-/usr/share/keyrings/debian-archive-keyring.gpg}"
}

# Source entries for the release apt uses, and trixie for the one source bookworm's archive does
# not serve (libserialport). deb-src lines never change which binary packages apt installs.
add_source_entries() {
  local list=/etc/apt/sources.list.d/brightpass-windows-src.sources
  local uri security keyring
  read -r uri security keyring < <(debian_archive)
  [[ -f "$list" ]] || $sudo tee "$list" >/dev/null <<EOF
Types: deb-src
URIs: $uri
Suites: bookworm bookworm-updates
Components: main
Signed-By: $keyring

Types: deb-src
URIs: $security
Suites: bookworm-security
Components: main
Signed-By: $keyring

Types: deb-src
URIs: $uri
Suites: trixie
Components: main
Signed-By: $keyring
EOF
  apt_updated=0
  apt_update
}

# The newest version of a source package in a release (bookworm includes its updates and
# security fixes).
source_version() {
  local pkg=$1 release=${2:-bookworm}
  apt-cache madison "$pkg" 2>/dev/null |
    awk -F'|' -v r="$release" '$3 ~ "Sources" && $3 ~ (" " r "[-/]") {gsub(/ /, "", $2); print $2}' |
    sort -V | tail -n 1
}

# Unpacks a source package into $deps/src/NAME and prints the unpacked folder.
fetch_source() {
  local name=$1 pkg=$2 version=$3
  local dir=$deps/src/$name
  # Kept from an interrupted run: unpacking again would make every object out of date.
  if [[ -f "$dir/.brightpass-source" && "$(cat "$dir/.brightpass-source")" == "$pkg=$version" ]]; then
    find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
    return 0
  fi
  rm -rf "$dir" && mkdir -p "$dir"
  if ! (cd "$dir" && apt-get source "$pkg=$version"); then
    # The archive lists some sources of which it serves only the upstream tarball
    # (libserialport): build that, without Debian's changes.
    local orig
    orig=$(find "$dir" -maxdepth 1 -name '*.orig.tar.*' | head -n 1)
    [[ -n "$orig" ]] || { echo "apt-get source $pkg=$version failed" >&2; return 1; }
    echo "apt-get source $pkg=$version: using only $(basename "$orig")"
    rm -rf "$dir"/*/
    tar -C "$dir" -xf "$orig"
  fi >&2
  echo "$pkg=$version" > "$dir/.brightpass-source"
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# Empties a build folder, unless an interrupted run of the same recipe left it (then the build
# goes on from there and this returns 1).
new_build_dir() {
  local build=$1
  if [[ -f "$build/.brightpass-stamp" && "$(cat "$build/.brightpass-stamp")" == "$stamp" ]]; then return 1; fi
  rm -rf "$build" && mkdir -p "$build"
}

# No build folder and no link time in what is built, so that two machines that build the cache
# get the same libraries: paths under the cache are written relative to it, and the PE header's
# time stamp is left at zero.
cmake_cross() {
  CFLAGS="-ffile-prefix-map=$deps/=" CXXFLAGS="-ffile-prefix-map=$deps/=" \
  LDFLAGS="-Wl,--no-insert-timestamp" cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DBRIGHTPASS_WINDOWS_DEPS="$deps" \
        -DCMAKE_BUILD_TYPE=Release "$@"
}

autotools_cross() {
  # Debian builds some from the upstream repository's tree, without a configure script.
  [[ -x configure ]] || autoreconf -fi
  CC=$triple-gcc-posix CXX=$triple-g++-posix AR=$triple-ar RANLIB=$triple-ranlib \
    CPPFLAGS="-ffile-prefix-map=$deps/=" LDFLAGS="-Wl,--no-insert-timestamp" \
    ./configure --host=$triple "$@"
}

# ---- recipes: each builds from the unpacked source folder $1 into the prefix $2 ----

recipe_qt() {
  local src=$1 out=$2 build=$deps/build/qt
  # Only what Widgets, Test and the windows platform need. tabletevent needs a third-party
  # folder that Debian's source leaves out. Qt6Core carries the MIME database gzipped: CMake's
  # archiving writes the time of the build into the gzip header, Qt's own script (perl's gzip
  # with a minimal header) writes none.
  if new_build_dir "$build"; then
    cmake_cross -S "$src" -B "$build" -DCMAKE_INSTALL_PREFIX="$out" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
      -DFEATURE_tabletevent=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
      -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF \
      -DFEATURE_direct2d=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF -DFEATURE_pkg_config=OFF \
      -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
      -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
      -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_md4c=OFF \
      -DQT_AVOID_CMAKE_ARCHIVING_API=ON
    echo "$stamp" > "$build/.brightpass-stamp"
  fi
  # The windows platform plugin asks only for directwrite3 before it uses a font database that
  # Gui builds only with direct2d too, so without direct2d it does not link. That database is
  # used only when asked for (fontengine=directwrite); the default one stays.
  sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
    "$src/src/plugins/platforms/windows/qwindowsintegration.cpp"
  nice cmake --build "$build" -j "$jobs"
  cmake --install "$build"
  rm -rf "$build"
}

recipe_curl() {
  local src=$1 out=$2 build=$deps/build/curl
  # Static, so a fix in it reaches users with the executable that an update replaces.
  # HTTP and HTTPS only, TLS by Windows (Schannel, the system's certificate store).
  if new_build_dir "$build"; then
    cmake_cross -S "$src" -B "$build" -DCMAKE_INSTALL_PREFIX="$out" \
      -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
      -DHTTP_ONLY=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF \
      -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF \
      -DUSE_WIN32_IDN=OFF -DCURL_DISABLE_LDAP=ON -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
      -DCURL_USE_LIBPSL=OFF
    echo "$stamp" > "$build/.brightpass-stamp"
  fi
  nice cmake --build "$build" -j "$jobs"
  cmake --install "$build"
  rm -rf "$build"
}

recipe_sodium() {
  local src=$1 out=$2
  # Static, like curl. Its headers declare DLL imports unless SODIUM_STATIC is defined.
  (cd "$src" && autotools_cross --prefix="$out" --disable-shared --enable-static \
     && nice make -j "$jobs" && make install)
  sed -i 's|^Cflags: \(.*\)$|Cflags: \1 -DSODIUM_STATIC|' "$out/lib/pkgconfig/libsodium.pc"
}

recipe_serialport() {
  local src=$1 out=$2
  # A DLL: its licence (LGPL) asks that users can replace it.
  (cd "$src" && autotools_cross --prefix="$out" --enable-shared --disable-static \
     && nice make -j "$jobs" && make install)
  # The Windows back end needs these two, which the .pc file does not name.
  sed -i 's|^Libs.private: *\(.*\)$|Libs.private: \1 -lsetupapi -lcfgmgr32|' "$out/lib/pkgconfig/libserialport.pc"
}

recipe_gtest() {
  local src=$1 out=$2 build=$deps/build/gtest
  if new_build_dir "$build"; then
    cmake_cross -S "$src" -B "$build" -DCMAKE_INSTALL_PREFIX="$out" \
      -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
    echo "$stamp" > "$build/.brightpass-stamp"
  fi
  nice cmake --build "$build" -j "$jobs"
  cmake --install "$build"
  rm -rf "$build"
}

# libbacktrace reads the DWARF debug information that mingw writes, so that crash reports name
# functions, files and lines. It lives in gcc's source; only its folder and what its configure
# script needs are unpacked.
recipe_backtrace() {
  local src=$1 out=$2 tarball top build=$deps/build/backtrace
  tarball=$(find "$src" -maxdepth 1 -name 'gcc-*.tar.*' | head -n 1)
  rm -rf "$build" && mkdir -p "$build"
  tar -tf "$tarball" > "$build/contents"
  top=$(sed -n '1s|/.*||p' "$build/contents")
  tar -C "$build" -xf "$tarball" \
    $(grep -E "^$top/[^/]+$" "$build/contents") "$top/libbacktrace" "$top/include" "$top/config"
  # gcc 12's copy reads a program as if it were loaded at the image base it was linked for;
  # Windows loads the app elsewhere (a dynamic base, for ASLR), where every name and line it gave
  # would be wrong. Fixed as later gcc's fixed it: by the address the program was loaded at.
  patch -d "$build/$top" -p1 --quiet < "$root/scripts/windows/libbacktrace-load-address.patch"
  (cd "$build/$top/libbacktrace" && autotools_cross --prefix="$out" --disable-shared --enable-static \
     && nice make -j "$jobs")
  # gcc's copy has no install step.
  mkdir -p "$out/lib" "$out/include"
  cp "$build/$top/libbacktrace/.libs/libbacktrace.a" "$out/lib/"
  cp "$build/$top/libbacktrace/backtrace.h" "$build/$top/libbacktrace/backtrace-supported.h" \
     "$build/$top/libbacktrace/gstdint.h" "$out/include/"
  rm -rf "$build"
}

# Header-only libraries: Boost (Stacktrace) and nlohmann/json from the build machine's Debian
# packages; cpp-httplib from its source package, whose httplib.h holds the whole library (the
# Debian binary package compiles it into a Linux library).
recipe_headers() {
  local src=$1 out=$2
  mkdir -p "$out/include" "$out/lib/cmake" "$out/lib/pkgconfig" "$out/share/cmake"
  ln -sfn /usr/include/boost "$out/include/boost"
  ln -sfn /usr/include/nlohmann "$out/include/nlohmann"
  cp "$src/httplib.h" "$out/include/httplib.h"
  cp -r /usr/share/cmake/nlohmann_json "$out/share/cmake/"
  local d
  for d in Boost-1.74.0 boost_headers-1.74.0; do
    cp -r "/usr/lib/x86_64-linux-gnu/cmake/$d" "$out/lib/cmake/"
  done
  # Debian's file finds the headers three folders up; here they are two.
  sed -i 's|/\.\./\.\./\.\./include/|/../../include/|' "$out/lib/cmake/boost_headers-1.74.0/boost_headers-config.cmake"
  cat > "$out/lib/pkgconfig/cpp-httplib.pc" <<EOF
prefix=$out
includedir=\${prefix}/include

Name: cpp-httplib
Description: A C++ HTTP server and client library (header-only)
Version: $(grep -oP 'CPPHTTPLIB_VERSION "\K[^"]+' "$out/include/httplib.h" || echo 0)
Libs: -lws2_32
Cflags: -I\${includedir}
EOF
}

# name -> Debian source package
# name -> the release whose source is built
declare -A source_release=([serialport]=trixie)
declare -A source_package=(
  [qt]=qt6-base [curl]=curl [sodium]=libsodium [serialport]=libserialport
  [gtest]=googletest [backtrace]=gcc-12 [headers]=cpp-httplib
)

stamp_of() {
  local name=$1 version=$2 extra=""
  [[ $name == headers ]] && extra=$(dpkg-query -W -f='${Version} ' libboost1.74-dev nlohmann-json3-dev)
  [[ $name == backtrace ]] && extra=$(sha256sum < "$root/scripts/windows/libbacktrace-load-address.patch")
  {
    echo "$version $extra"
    declare -f "recipe_$name"
    declare -f cmake_cross autotools_cross
    $triple-g++-posix --version | head -n 1
  } | sha256sum | cut -d' ' -f1
}

build_dep() {
  local name=$1 pkg=${source_package[$1]} version stamp src log started
  version=$(source_version "$pkg" "${source_release[$name]:-bookworm}")
  [[ -n "$version" ]] || { echo "no source package $pkg (is a deb-src entry missing?)" >&2; return 1; }
  stamp=$(stamp_of "$name" "$version")
  if [[ -d "$deps/$name" && -f "$deps/stamps/$name" && "$(cat "$deps/stamps/$name")" == "$stamp" ]]; then
    echo "$name $version: up to date"
    return 0
  fi
  log=$deps/logs/$name.log
  echo "$name $version: building (log: $log)"
  started=$(date +%s)
  rm -f "$deps/stamps/$name"
  rm -rf "$deps/$name"
  # In a subshell of its own, so that any failing step of a recipe stops it.
  set +e
  (
    set -e
    src=$(fetch_source "$name" "$pkg" "$version")
    "recipe_$name" "$src" "$deps/$name"
  ) >"$log" 2>&1
  local status=$?
  set -e
  if [[ $status -ne 0 ]]; then
    tail -n 40 "$log" >&2
    echo "$name $version: FAILED, see $log" >&2
    return 1
  fi
  rm -rf "$deps/src/$name"
  echo "$stamp" > "$deps/stamps/$name"
  echo "$name $version: built in $(( $(date +%s) - started )) s"
}

main() {
  install_packages
  if [[ -z "$(source_version qt6-base)" ]]; then add_source_entries; fi
  local wanted=("$@") name
  [[ ${#wanted[@]} -gt 0 ]] || wanted=("${all_deps[@]}")
  [[ ${wanted[*]} != --core ]] || wanted=("${core_deps[@]}")
  for name in "${wanted[@]}"; do
    [[ -n "${source_package[$name]:-}" ]] || { echo "unknown library: $name" >&2; exit 2; }
    build_dep "$name"
  done
}

main "$@"; exit
