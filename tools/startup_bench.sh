#!/usr/bin/env bash
# Start-up of the real app beside a bare Qt window with the same kinds of controls: time from exec
# (before dynamic loading) to the first frame, and peak memory, RUNS fresh processes of each in
# turn, medians and their ratios. Under Xvfb (started here) unless a display is set.
#   tools/startup_bench.sh [BUILD_DIR] [RUNS]          (defaults: build-app or build, 15)
#   tools/startup_bench.sh --instructions [BUILD_DIR]  instructions executed to the first frame
#                                                      (callgrind), in all threads and in the GUI
#                                                      thread: steady on a busy machine
# The app runs from a copy beside a brightpass.ini with the support links set, so the page is as
# a user sees it at start; no update service is set, so no network is asked.
set -euo pipefail
instructions=false
if [[ "${1:-}" == "--instructions" ]]; then instructions=true; shift; fi
build="${1:-}"
if [[ -z "$build" ]]; then build=build-app; [[ -x build-app/brightpass ]] || build=build; fi
runs="${2:-15}"
probe="$(realpath "$build/tools/libbrightpass_first_frame_probe.so")"
bare="$(realpath "$build/tools/brightpass_bare_window")"

work="$(mktemp -d)"
source "$(dirname "$0")/bench_display.sh"
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp "$build/brightpass" "$work/brightpass"
printf 'support_website_url = https://talvor.example/support\nsupport_email_address = support@talvor.example\n' \
  >"$work/brightpass.ini"

[[ -n "${DISPLAY:-}" ]] || start_own_display
desktop_session

if $instructions; then
  # Prints "all main": every thread's instructions, then the GUI thread's alone (the first
  # thread's profile), which is what the first frame waits for when the other core is free.
  count() {
    LD_PRELOAD="$probe" BRIGHTPASS_FIRST_FRAME_FD=9 valgrind --tool=callgrind --separate-threads=yes \
      --callgrind-out-file="$work/$2.out" "$1" 9>/dev/null >/dev/null 2>&1 || true
    local all=0 main thread
    main=$(sed -n 's/^summary: //p' "$work/$2.out-01")
    for thread in "$work/$2.out"-*; do
      all=$((all + $(sed -n 's/^summary: //p' "$thread")))
      [[ -z "${BRIGHTPASS_KEEP_PROFILES:-}" ]] || cp "$thread" "$BRIGHTPASS_KEEP_PROFILES/$2.callgrind${thread##*.out}"
    done
    echo "$all $main"
  }
  read -r app app_main < <(count "$work/brightpass" app)
  read -r bare_count bare_main < <(count "$bare" bare)
  awk -v a="$app" -v b="$bare_count" -v am="$app_main" -v bm="$bare_main" 'BEGIN {
    printf "instructions to the first frame, all threads: app %d, bare %d, ratio %.2f\n", a, b, a / b
    printf "instructions to the first frame, GUI thread: app %d, bare %d, ratio %.2f\n", am, bm, am / bm }'
else
  "$build/tools/brightpass_startup_bench" "$runs" "$probe" "$work/brightpass" "$bare"
fi
