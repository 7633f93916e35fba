#!/usr/bin/env bash
# Builds the fuzz targets (clang 19, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for the given number of seconds (default 60), as many at a time as there are
# cores (or BRIGHTPASS_FUZZ_JOBS), starting from its committed seed corpus. The corpus is copied
# to a temporary folder first, so a run never changes the checkout. Fails if any target finds a
# crash, a broken invariant, a leak or a time-out; the inputs that did are kept in build-fuzz/findings/<target>/.
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

# Debian's default clang 14 cannot compile libstdc++ 12's <expected>; clang 19 can.
scripts/install-deps.sh clang-19 libclang-rt-19-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for dir in tests/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One target per core at a time: each fuzzer runs on a single thread.
run_target() {
  local target=$1 status=0
  mkdir -p "$work/$target/corpus" "$work/$target/findings"
  cp -r "tests/fuzz/corpus/$target/." "$work/$target/corpus/"
  build-fuzz/tests/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/$target/findings/" "$work/$target/corpus" >"$work/$target/log" 2>&1 || status=$?
  echo "$status" >"$work/$target/status"
}
parallel=${BRIGHTPASS_FUZZ_JOBS:-$(nproc)}
echo "== ${#targets[@]} targets, ${seconds} s each, $parallel at a time"
running=0
for target in "${targets[@]}"; do
  if [[ $running -ge $parallel ]]; then wait -n || true; running=$((running - 1)); fi
  run_target "$target" &
  running=$((running + 1))
done
wait

failed=()
summary=()
for target in "${targets[@]}"; do
  status=$(cat "$work/$target/status")
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target/log" | tail -n 1)
  coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$work/$target/log" | tail -n 1 || true)
  summary+=("$target: ${execs:-?} executions, ${coverage:-no coverage figure}")
  if [[ $status -ne 0 ]]; then
    failed+=("$target")
    tail -n 60 "$work/$target/log"
    mkdir -p "build-fuzz/findings/$target"
    cp -r "$work/$target/findings/." "build-fuzz/findings/$target/"
    echo "== $target FAILED (exit $status); inputs kept in build-fuzz/findings/$target/"
  fi
done

printf '%s\n' "${summary[@]}"
if [[ ${#failed[@]} -ne 0 ]]; then
  echo "Fuzzing found faults in: ${failed[*]}"
  exit 1
fi
echo "Fuzzing found nothing in ${#targets[@]} targets"
