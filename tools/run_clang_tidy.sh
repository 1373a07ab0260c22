#!/usr/bin/env bash
# clang-tidy (.clang-tidy) over the library, the program and the platform
# layer, with the compile commands of the `tidy` preset; any warning fails.
# Headers of those folders are checked where the sources include them. Of
# the Windows back end, the sequence is checked (it compiles anywhere); the
# real Win32 calls and the entry are built only by the cross build.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/tidy
cmake --preset tidy >/dev/null
mapfile -t sources < <(git ls-files -- 'support/*.cpp' 'collections/*.cpp' 'scanner/*.cpp' 'app/*.cpp' \
  'platform/*.cpp' ':!platform/win32/win32_system_calls.cpp' ':!platform/win32/win32_entry.cpp')
status=0
printf '%s\n' "${sources[@]}" \
  | xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet --use-color=false --warnings-as-errors='*' \
      2> >(grep -Ev '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' >&2) \
  || status=$?
wait
if [ "$status" -ne 0 ]; then
  echo "clang-tidy: warnings above"
  exit 1
fi
echo "clang-tidy: ${#sources[@]} sources clean"
