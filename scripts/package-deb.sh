#!/usr/bin/env bash
# Builds the Debian package build-deb/brightpass_<version>_<arch>.deb: the app as a package
# manager owns it (no self-update; settings in /etc/brightpass/brightpass.ini), with Debian's
# hardening flags, depending on the Debian packages of the libraries it links.
# The version is BRIGHTPASS_VERSION's when set (scripts/release.sh sets it), else CMakeLists.txt's.
# Two builds of one commit give the same bytes, wherever and whenever they run: every date in
# the package is SOURCE_DATE_EPOCH's, by default the commit's time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh dpkg-dev file

if [[ -z ${SOURCE_DATE_EPOCH:-} ]] && git rev-parse --git-dir >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi
# Without a version the cache's earlier one is dropped, so the default applies again.
version_option=-UBRIGHTPASS_VERSION
[[ -n ${BRIGHTPASS_VERSION:-} ]] && version_option=-DBRIGHTPASS_VERSION=$BRIGHTPASS_VERSION

export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --preset deb "$version_option" -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build --preset deb --target brightpass brightpass_package_docs
rm -f build-deb/brightpass_*.deb
cpack --config build-deb/tree/CPackConfig.cmake -B build-deb

deb=$(ls build-deb/brightpass_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
# dpkg-shlibdeps must have found the libraries; without it the package would install broken.
# (libsodium is not among them: it only verifies updates, which this build leaves out.)
for library in libqt6widgets6 libserialport0 libcurl4 libudev1; do
  [[ "$depends" == *"$library"* ]] || { echo "$deb: Depends lacks $library: $depends" >&2; exit 1; }
done
echo "$deb"
echo "Depends: $depends"
