#!/usr/bin/env bash
# Runs every test of the Windows build under wine, the GUI tests included, after
# scripts/windows/build.sh (which builds the libraries and configures build-windows/).
# The GUI tests use Qt's windows platform under Xvfb: under wine the offscreen platform never
# reports a window as exposed. Extra arguments go to ctest (for example -R pattern).
set -euo pipefail
cd "$(dirname "$0")/../.."

export BRIGHTPASS_WINDOWS_DEPS=${BRIGHTPASS_WINDOWS_DEPS:-$HOME/.cache/brightpass-windows}
missing=()
command -v xvfb-run >/dev/null || missing+=(xvfb xauth)
command -v wine >/dev/null || missing+=(wine wine64)
if [[ ${#missing[@]} -gt 0 ]]; then
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if command -v ccache >/dev/null; then export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}; fi

started=$(date +%s)
cmake --preset windows >/dev/null
nice cmake --build --preset windows
built=$(date +%s)

# A wine prefix of the build's own, made once before the tests run in parallel (making it is not
# safe to race), and its server kept running for the whole run.
export WINEPREFIX=${WINEPREFIX:-$PWD/build-windows/wine}
export WINEDEBUG=${WINEDEBUG:--all}
unset DISPLAY WAYLAND_DISPLAY
wineboot -i >/dev/null 2>&1 || true

status=0
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  wineserver -p
  ctest --preset windows "$@"
  status=$?
  wineserver -k || true
  exit $status' ctest "$@" || status=$?
echo "Windows tests: build $((built - started)) s, tests $(($(date +%s) - built)) s"
exit $status
