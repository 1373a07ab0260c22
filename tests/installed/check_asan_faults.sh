#!/usr/bin/env bash
# Runs every case of asan_faults (a program built with AddressSanitizer
# against the installed library) and checks what AddressSanitizer says:
# each fault reported, with the stack that made the block it concerns
# naming asan_faults.cpp; the clean cases exit 0 with no report.
#
#     tests/installed/check_asan_faults.sh PATH/TO/asan_faults
set -euo pipefail
program=$1
log=$(mktemp)
trap 'rm -f "$log"' EXIT
failures=0

# CASE, what the report must say
faults=(
  "use-after-free:heap-use-after-free"
  "use-after-free-made-between:heap-use-after-free"
  "kept-across-growth:heap-use-after-free"
  "write-past:heap-buffer-overflow"
  "double-free:attempting double-free\|heap-use-after-free"
  "leaked-map:detected memory leaks"
)
for fault in "${faults[@]}"; do
  name=${fault%%:*}
  expected=${fault#*:}
  status=0
  ASAN_OPTIONS=detect_leaks=1 "$program" "$name" >"$log" 2>&1 || status=$?
  # The stack after "allocated by" (or a leak's "allocated from") names the
  # line of asan_faults.cpp that made the block.
  site=$(sed -n '/allocated by thread\|allocated from:/,/^$/p' "$log" | grep -c 'asan_faults.cpp' || true)
  if [ "$status" -ne 0 ] && grep -q -- "$expected" "$log" && [ "$site" -gt 0 ]; then
    echo "$name: reported ($expected), its block made at $(sed -n '/allocated by thread\|allocated from:/,/^$/p' "$log" | grep -o 'asan_faults.cpp:[0-9]*' | head -1), exit $status"
  else
    echo "$name: NOT reported as it should be (exit $status):"; cat "$log"; failures=$((failures + 1))
  fi
done
for name in reachable clean; do
  status=0
  ASAN_OPTIONS=detect_leaks=1 "$program" "$name" >"$log" 2>&1 || status=$?
  if [ "$status" -eq 0 ] && ! grep -q 'Sanitizer' "$log"; then
    echo "$name: no report, exit 0"
  else
    echo "$name: reported or failed (exit $status):"; cat "$log"; failures=$((failures + 1))
  fi
done
exit "$failures"
