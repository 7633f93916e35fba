# Sourced by the benchmarks (startup_bench.sh, wait_bench.sh), after they have made $work:
#   start_own_display   starts an Xvfb of the benchmark's own and points DISPLAY at it; its
#                       process is $xvfb_pid, for the benchmark's clean-up to end
#   desktop_session     what the app and the bare window run in: Qt's X11 platform, a runtime
#                       folder of their own, no Wayland
xvfb_pid=""
start_own_display() {
  mkfifo "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  local number
  read -r number <"$work/display"
  export DISPLAY=":$number"
}
desktop_session() {
  export QT_QPA_PLATFORM=xcb
  mkdir -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR="$work/runtime"
  unset WAYLAND_DISPLAY
}
