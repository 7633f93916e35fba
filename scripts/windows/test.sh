#!/usr/bin/env bash
# Runs every test of the Windows build under wine, the GUI tests included, then checks the
# installer (installer-test.sh), after scripts/windows/build.sh (which builds the libraries,
# configures build-windows/ and makes the installer).
# The GUI tests use Qt's windows platform under Xvfb with a window manager: under wine the
# offscreen platform never reports a window as exposed, and without a window manager a list's
# pop-up never takes the keyboard. Extra arguments go to ctest (for example -R pattern).
#
#   scripts/windows/test.sh --core    the tests of scripts/windows/build.sh --core (no window, no
#                                     installer)
set -euo pipefail
cd "$(dirname "$0")/../.."

preset=windows
if [[ ${1:-} == --core ]]; then
  preset=windows-core
  shift
fi

export BRIGHTPASS_WINDOWS_DEPS=${BRIGHTPASS_WINDOWS_DEPS:-$HOME/.cache/brightpass-windows}
missing=()
command -v xvfb-run >/dev/null || missing+=(xvfb xauth)
command -v wine >/dev/null || missing+=(wine wine64)
command -v openbox >/dev/null || missing+=(openbox)
command -v xdotool >/dev/null || missing+=(xdotool)
if [[ ${#missing[@]} -gt 0 ]]; then
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if command -v ccache >/dev/null; then export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}; fi

started=$(date +%s)
cmake --preset $preset >/dev/null
nice cmake --build --preset $preset
built=$(date +%s)

# A wine prefix of the build's own, made once before the tests run in parallel (making it is not
# safe to race).
export WINEPREFIX=${WINEPREFIX:-$PWD/build-$preset/wine}
export WINEDEBUG=${WINEDEBUG:--all}
unset DISPLAY WAYLAND_DISPLAY
# A server left from an earlier run may be tied to a display that is gone.
wineserver -k 2>/dev/null || true

# A test that fails runs once more (unless the arguments ask for their own repeats): on a busy
# machine wine, rarely, fails a process in its own start (an exit within 0.04 s and no output)
# or hangs in its own ending of a process whose other threads are busy. Both attempts stay in
# the output; a test that fails twice fails the run. Linux runs the shared tests with no retry.
repeat=(--repeat until-pass:2)
for argument in "$@"; do
  [[ $argument == --repeat* ]] && repeat=()
done

status=0
# A screen larger than the largest window the tests ask for: the window manager keeps windows
# within it.
xvfb-run -a -s "-screen 0 2560x1600x24" bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  # The prefix is made (or brought up to date) on this display and its server kept running for
  # the whole run: wine processes that a server started without a display would stay without one.
  wineserver -p
  wineboot -i >/dev/null 2>&1 || true
  ctest --preset "$0" "$@"
  status=$?
  wineserver -k || true
  kill $wm 2>/dev/null || true
  exit $status' $preset "${repeat[@]}" "$@" || status=$?
tested=$(date +%s)
if [[ $preset == windows-core ]]; then
  echo "Windows tests without the window: build $((built - started)) s, tests $((tested - built)) s"
  exit $status
fi
scripts/windows/installer-test.sh || status=$?
echo "Windows tests: build $((built - started)) s, tests $((tested - built)) s, installer $(($(date +%s) - tested)) s"
exit $status
