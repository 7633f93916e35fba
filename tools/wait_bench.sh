#!/usr/bin/env bash
# What the whole app costs while it waits for a device after Save: the real release app under its
# own Xvfb, the form filled from the keyboard (SSID, security left at "None", the service e-mail and
# password, then Tab to Save and space), then SECONDS of waiting with no device plugged in, the machine's own ports
# present. Prints the process's processor time (all its threads) per second of waiting, as a
# share of one core:
#   stat:      utime + stime from /proc/PID/stat (clock ticks, 10 ms each: coarse for small shares)
#   schedstat: the sum of every thread's run time from /proc/PID/task/*/schedstat (nanoseconds)
# With several programs they run in turn, ROUNDS times, and the medians close the output.
#   tools/wait_bench.sh [-s SECONDS] [-r ROUNDS] [-e] [BUILD_DIR_OR_EXECUTABLE...]   (20, 1, build-app)
# -e saves with Enter in "Service Password" instead: the focus then stays in that input, whose
# blinking text cursor repaints it twice a second for as long as the app waits.
# The window opens from a copy with no brightpass.ini beside it: no update service, no links.
# The measurement starts a second after Save, once the Save's own work (the form check, the first
# status text) is done. Save counts as accepted when a new thread (the device worker) is running.
# WAIT_BENCH_THREADS=1 also prints each thread's share (to standard error).
# WAIT_BENCH_SHOT=FILE.png keeps a screenshot taken just after Save (the status line reads "Please
# turn on CAPS LOCK ..." when Save was accepted; needs scrot).
# Needs: Xvfb, xdotool.
set -euo pipefail
seconds=20
rounds=1
save_keys=(Tab Tab space)
while getopts "s:r:e" option; do
  case "$option" in
    s) seconds="$OPTARG" ;;
    r) rounds="$OPTARG" ;;
    e) save_keys=(Return) ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[[ $# -gt 0 ]] || set -- build-app
programs=()
for given in "$@"; do
  if [[ -d "$given" ]]; then programs+=("$(realpath "$given/brightpass")"); else programs+=("$(realpath "$given")"); fi
done

work="$(mktemp -d)"
source "$(dirname "$0")/bench_display.sh"
app_pid=""
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_own_display
desktop_session

ticks_per_second="$(getconf CLK_TCK)"

# utime + stime of the whole process, in clock ticks (fields 14 and 15, after the command's name).
stat_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
# Run time of every live thread, in nanoseconds.
schedstat_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d\n", sum }'; }
threads() { ls "/proc/$1/task" | wc -l; }
# "TID NAME RUN_NS" for every live thread.
thread_times() {
  local task
  for task in /proc/"$1"/task/*; do
    echo "${task##*/} $(tr ' ' '_' <"$task/comm") $(cut -d' ' -f1 "$task/schedstat")"
  done 2>/dev/null
}

# One round of one program: prints "STAT_PERCENT SCHEDSTAT_PERCENT".
measure() {
  local program="$1" copy="$work/app/brightpass"
  rm -rf "$work/app"
  mkdir "$work/app"
  cp "$program" "$copy"
  "$copy" >/dev/null 2>&1 &
  app_pid=$!
  local window
  window="$(xdotool search --sync --name "^Talvor Brightpass Configuration App$" | head -n 1)"
  # No window manager: the window gets the keyboard by being given the input focus.
  xdotool windowfocus --sync "$window"
  sleep 1
  local before_threads
  before_threads="$(threads "$app_pid")"
  # The SSID has the focus at start; Tab then reaches the security list (at its start value
  # "None", so the password rows stay hidden), the proxy list, the service e-mail, the ADFS box
  # and the service password; past it, the "Flash multiple" box and Save.
  xdotool type --delay 20 "Workshop"
  xdotool key --delay 60 Tab Tab Tab
  xdotool type --delay 20 "enrol@school.example"
  xdotool key --delay 60 Tab Tab
  xdotool type --delay 20 "enrol-pass"
  xdotool key --delay 60 "${save_keys[@]}"
  sleep 1
  [[ -z "${WAIT_BENCH_SHOT:-}" ]] || scrot --overwrite "$WAIT_BENCH_SHOT"
  if (($(threads "$app_pid") <= before_threads)); then
    echo "Save was not accepted (no device worker started)" >&2
    exit 1
  fi
  local ticks_start ns_start start ticks_end ns_end end
  ticks_start="$(stat_ticks "$app_pid")"
  ns_start="$(schedstat_ns "$app_pid")"
  [[ -z "${WAIT_BENCH_THREADS:-}" ]] || thread_times "$app_pid" >"$work/threads.start"
  start="$(date +%s%N)"
  sleep "$seconds"
  ticks_end="$(stat_ticks "$app_pid")"
  ns_end="$(schedstat_ns "$app_pid")"
  end="$(date +%s%N)"
  if [[ -n "${WAIT_BENCH_THREADS:-}" ]]; then
    thread_times "$app_pid" | awk -v wall=$((end - start)) 'NR == FNR { at[$1] = $3; next }
      { printf "  thread %s %s: %.4f %% of a core\n", $1, $2, 100 * ($3 - at[$1]) / wall }' "$work/threads.start" - >&2
  fi
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  awk -v t=$((ticks_end - ticks_start)) -v hz="$ticks_per_second" -v n=$((ns_end - ns_start)) \
    -v wall=$((end - start)) 'BEGIN { printf "%.4f %.4f\n", 100 * t / hz / (wall / 1e9), 100 * n / wall }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

echo "waiting $seconds s after Save, $rounds round(s), in turn: ${programs[*]}"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; ++round)); do
  for index in "${!programs[@]}"; do
    measure "${programs[$index]}" >"$work/round"
    read -r stat_share schedstat_share <"$work/round"
    echo "$stat_share" >>"$work/stat.$index"
    echo "$schedstat_share" >>"$work/schedstat.$index"
    printf 'round %d  %s: stat %.3f %%, schedstat %.3f %% of a core (load %s)\n' "$round" "${programs[$index]}" \
      "$stat_share" "$schedstat_share" "$(cut -d' ' -f1 /proc/loadavg)"
  done
done
for index in "${!programs[@]}"; do
  printf 'median %s: stat %.3f %%, schedstat %.3f %% of a core\n' "${programs[$index]}" \
    "$(median <"$work/stat.$index")" "$(median <"$work/schedstat.$index")"
done
