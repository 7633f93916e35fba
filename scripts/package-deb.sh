#!/usr/bin/env bash
# Builds the Debian package build-deb/brightpass_<version>_<arch>.deb: the app as a package
# manager owns it (no self-update; settings in /etc/brightpass/brightpass.ini), with Debian's
# hardening flags, depending on the Debian packages of the libraries it links.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh dpkg-dev file

export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --preset deb -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build --preset deb --target brightpass brightpass_package_docs
rm -f build-deb/brightpass_*.deb
cpack --config build-deb/tree/CPackConfig.cmake -B build-deb

deb=$(ls build-deb/brightpass_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
# dpkg-shlibdeps must have found the libraries; without it the package would install broken.
# (libsodium is not among them: it only verifies updates, which this build leaves out.)
for library in libqt6widgets6 libserialport0 libcurl4; do
  [[ "$depends" == *"$library"* ]] || { echo "$deb: Depends lacks $library: $depends" >&2; exit 1; }
done
echo "$deb"
echo "Depends: $depends"
