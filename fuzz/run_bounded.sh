#!/usr/bin/env bash
# Builds the fuzz targets with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (the `fuzz` preset, clang) and runs each for a
# bounded time, as many at once as there are processors. Any finding (a
# crash, a sanitizer report, a failed property, a leak, an input slower than
# the timeout) fails the run; its input is kept in build/fuzz/findings/.
#
# FUZZ_SECONDS sets the time per target (default 45). A dictionary of
# tokens, fuzz/<target>.dict, is used where there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-45}
build=build/fuzz
findings=$build/findings

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$findings"

targets=()
for binary in "$build"/fuzz/*-fuzz; do
  name=$(basename "$binary" -fuzz)
  targets+=("$name")
  # New inputs go to a scratch corpus; the seed directories are only read.
  mkdir -p "$work/$name"
  mapfile -t seeds <"$build/fuzz/$name.seeds"
  dictionary=()
  [ -f "fuzz/$name.dict" ] && dictionary=(-dict="fuzz/$name.dict")
  (
    status=0
    "$binary" -max_total_time="$seconds" -timeout=10 -max_len=4096 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/$name-" "${dictionary[@]}" "$work/$name" "${seeds[@]}" \
      >"$work/$name.log" 2>&1 || status=$?
    echo "$status" >"$work/$name.status"
  ) &
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
done
wait

failed=0
for name in "${targets[@]}"; do
  status=$(cat "$work/$name.status")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$name.log")
  if [ "$status" -eq 0 ]; then
    echo "fuzz $name: ${runs:-?} runs, ${rate:-?} per second, no finding"
  else
    failed=1
    echo "fuzz $name: FINDING (status $status); the input is in $findings/"
    grep -v '^#[0-9]' "$work/$name.log" | tail -60
  fi
done
if [ "${#targets[@]}" -eq 0 ]; then
  echo "no fuzz targets were built"
  exit 1
fi
exit "$failed"
