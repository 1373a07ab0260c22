#!/usr/bin/env bash
# Checks every C++ file of the project against .clang-format and fails,
# naming the files, when one differs. With --fix, rewrites them instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi

failed=()
for file in "${files[@]}"; do
  if ! clang-format --dry-run -Werror "$file" 2>/dev/null; then
    failed+=("$file")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "not formatted as .clang-format says (make format rewrites them):"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
