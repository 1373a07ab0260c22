#!/usr/bin/env bash
# Installs, as root, the Debian packages that building and running the
# benchmarks needs: the peers (jq, Python, the nlohmann/json and RapidJSON
# headers), Google Benchmark, GNU time for peak memory, and mimalloc, which
# the optimised build links where it is installed.
set -euo pipefail
packages=(cmake ninja-build g++ python3 jq time libbenchmark-dev nlohmann-json3-dev rapidjson-dev libmimalloc-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
