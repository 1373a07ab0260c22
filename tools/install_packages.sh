#!/usr/bin/env bash
# Installs whichever of the named Debian packages are missing, or, with no
# names, of every package in tools/debian-packages.txt. apt-get runs as the
# caller when that is root (a fresh system may have no sudo), and through
# sudo otherwise. Does nothing, and needs no network, when all are there.
#
#     tools/install_packages.sh [PACKAGE...]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
  mapfile -t wanted < <(sed 's/#.*//' tools/debian-packages.txt | tr -s ' \t' '\n' | grep -v '^$')
  set -- "${wanted[@]}"
fi
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
asRoot=()
[ "$(id -u)" -eq 0 ] || asRoot=(sudo)
"${asRoot[@]}" apt-get update -qq
"${asRoot[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
