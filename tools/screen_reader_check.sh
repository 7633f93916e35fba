#!/bin/sh
# Runs the built app on a virtual display with a window manager and the accessibility bus, and
# reads and drives it as a keyboard and screen-reader user would (tools/screen_reader_check.py).
#   tools/screen_reader_check.sh [BUILD_DIR] [SCREENSHOT.png]
# Needs: xvfb openbox xdotool dbus-x11 at-spi2-core python3-pyatspi (scrot for the screenshot).
set -u
build=${1:-build}
shot=${2:-}
here=$(dirname "$0")
display=:${CHECK_DISPLAY:-87}

pids=""
cleanup() { for pid in $pids; do kill "$pid" 2>/dev/null; done; }
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
pids="$! $pids"
export DISPLAY="$display"
tries=0
until xdotool getdisplaygeometry >/dev/null 2>&1; do
  tries=$((tries + 1)); [ $tries -gt 100 ] && { echo "no display" >&2; exit 2; }; sleep 0.1
done
eval "$(dbus-launch --sh-syntax)"
pids="$DBUS_SESSION_BUS_PID $pids"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids="$! $pids"
openbox >/dev/null 2>&1 &
pids="$! $pids"
sleep 1

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$build/brightpass" &
app=$!
pids="$app $pids"
tries=0
until xdotool search --name "Talvor Brightpass Configuration App" >/dev/null 2>&1; do
  tries=$((tries + 1)); [ $tries -gt 300 ] && { echo "the window never opened" >&2; exit 2; }; sleep 0.1
done
sleep 1

/usr/bin/python3 "$here/screen_reader_check.py" brightpass
status=$?
[ -n "$shot" ] && scrot --overwrite "$shot"
exit $status
