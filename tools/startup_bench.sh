#!/usr/bin/env bash
# Start-up to the first painted frame and peak memory of the app, beside a bare Qt window with as
# many widgets, from one run of each (fresh processes). Offscreen unless a display is set.
#   tools/startup_bench.sh [BUILD_DIR]      (default: build)
set -euo pipefail
bench="${1:-build}/tools/brightpass_startup_bench"
[[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] || export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
read -r _ app_ms app_kb widgets < <("$bench" app)
read -r _ bare_ms bare_kb _ < <("$bench" bare "$widgets")
awk -v am="$app_ms" -v ak="$app_kb" -v bm="$bare_ms" -v bk="$bare_kb" -v w="$widgets" 'BEGIN {
  printf "widgets: %d\n", w
  printf "first paint: app %.1f ms, bare %.1f ms, ratio %.2f\n", am, bm, am / bm
  printf "peak memory: app %d kB, bare %d kB, ratio %.2f\n", ak, bk, ak / bk
}'
