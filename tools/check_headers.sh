#!/usr/bin/env bash
# Compiles every header of an installed include tree alone, as a user's
# strictest build would, and then the examples against it, which
# instantiate the templates as a user's code does:
# - g++ and clang++ (with libstdc++, and with libc++ where it is installed)
#   with the warnings below as errors;
# - clang++ with every warning it has, less the few listed with their
#   reasons.
#
#     tools/check_headers.sh INCLUDE_DIR      # e.g. PREFIX/include after cmake --install
set -euo pipefail
include=$(cd "${1:?usage: tools/check_headers.sh INCLUDE_DIR}" && pwd)
examples=$(cd "$(dirname "$0")/../examples" && pwd)

strict="-std=c++17 -fsyntax-only -Werror -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wundef"
# The library is C++17: compatibility with the earlier dialects is no aim
# (every brace initialiser and nested namespace would be reported).
everything="-Weverything -Wno-c++98-compat-pedantic -Wno-pre-c++17-compat-pedantic"
# The layout of the nodes, slots and records is the design's; padding is
# a fact about it, not a fault.
everything+=" -Wno-padded"

compilers=("g++ $strict" "clang++ $strict" "clang++ $strict $everything")
if echo '#include <string>' | clang++ -stdlib=libc++ -std=c++17 -fsyntax-only -x c++ - 2>/dev/null; then
  compilers+=("clang++ -stdlib=libc++ $strict $everything")
fi

headers=$(cd "$include" && find orvane -name '*.h' | sort)
count=$(echo "$headers" | wc -l)
# One compile a line: the compiler's words, then what it compiles.
{
  for compiler in "${compilers[@]}"; do
    for header in $headers; do echo "$compiler|#include <$header>"; done
    for example in "$examples"/*.cpp; do echo "$compiler|#include \"$example\""; done
  done
} | xargs -d '\n' -P "${CMAKE_BUILD_PARALLEL_LEVEL:-4}" -I{} sh -c '
  compiler=${1%%|*}; source=${1#*|}
  if ! output=$(echo "$source" | $compiler -I "$2" -x c++ - 2>&1); then
    printf "FAILED: %s\n  %s\n%s\n" "$source" "$compiler" "$output"; exit 255
  fi' sh {} "$include"
echo "headers: $count headers alone and the examples, in ${#compilers[@]} strict configurations"
