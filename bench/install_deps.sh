#!/usr/bin/env bash
# Installs the Debian packages that building and running the
# benchmarks needs: the peers (jq, Python, the nlohmann/json and RapidJSON
# headers, the simdjson library), Google Benchmark, and GNU time for peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install_packages.sh cmake ninja-build g++ python3 jq time \
  libbenchmark-dev nlohmann-json3-dev rapidjson-dev libsimdjson-dev
