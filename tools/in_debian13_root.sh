#!/usr/bin/env bash
# Runs a command in a Debian 13 root, which has the mingw-w64 cross compiler
# for the universal C runtime that Debian 12 lacks, from this source tree:
#
#     tools/in_debian13_root.sh COMMAND...
#
# The tree is bound into the root at its own path, so a build tree made
# there has the same paths outside, and the Windows programs it holds run
# under this machine's Wine. The root is made with debootstrap from the
# machine's own Debian mirror the first time, and kept outside the clone for
# later runs (ORVANE_DEBIAN13_ROOT, by default /var/cache/orvane-ci/trixie);
# it is made anew when it is missing or was made for another package list.
# Needs root, and the Debian package debootstrap.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
root=${ORVANE_DEBIAN13_ROOT:-/var/cache/orvane-ci/trixie}
packages=g++-mingw-w64-ucrt64,cmake,ninja-build,python3
stamp="trixie minbase $packages"

# The archive this machine's apt takes its own release from.
debian_mirror() {
    local codename
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    apt-get indextargets --format '$(REPO_URI) $(CODENAME)' 'Created-By: Packages' 2>/dev/null |
        awk -v codename="$codename" '$2 == codename { print $1; exit }'
}

# A folder is removed only while nothing is mounted in it: a mount there
# would take the removal into the mounted tree.
remove_unmounted() {
    if grep -q " $1/" /proc/self/mounts; then
        echo "in_debian13_root.sh: $1 has mounts in it; not removed" >&2
        return 1
    fi
    rm -rf "$1"
}

make_root() {
    local mirror
    mirror=$(debian_mirror)
    if [ -z "$mirror" ]; then
        apt-get update -qq
        mirror=$(debian_mirror)
    fi
    if [ -z "$mirror" ]; then
        echo "in_debian13_root.sh: no Debian mirror in apt's sources" >&2
        return 1
    fi
    remove_unmounted "$root.new"
    # debootstrap mounts /proc (and, in a container, /dev) in the new root:
    # in a mount namespace of its own, those end with it, however it ends.
    if ! unshare --mount --propagation private -- \
        debootstrap --variant=minbase --include="$packages" trixie "$root.new" "$mirror" >"$root.log" 2>&1; then
        tail -n 20 "$root.log" >&2
        echo "in_debian13_root.sh: debootstrap failed (the whole log: $root.log)" >&2
        return 1
    fi
    echo "$stamp" >"$root.new/orvane-root-stamp"
    remove_unmounted "$root"
    mv "$root.new" "$root"
}

mkdir -p "$(dirname "$root")"
# Made by one run at a time, and never made anew while another run uses it.
exec 8>"$root.lock"
flock 8
if [ "$(cat "$root/orvane-root-stamp" 2>/dev/null)" != "$stamp" ]; then
    echo "in_debian13_root.sh: making the Debian 13 root in $root" >&2
    make_root
fi
flock -s 8

mkdir -p "$root$source_dir"
# In a mount namespace of its own, the bind mounts end with the command,
# however it ends.
exec unshare --mount --propagation private -- bash -c '
    set -e
    root=$1 source_dir=$2
    shift 2
    mount --bind "$source_dir" "$root$source_dir"
    mount -t proc proc "$root/proc"
    exec chroot "$root" env -C "$source_dir" "$@"
' bash "$root" "$source_dir" "$@"
