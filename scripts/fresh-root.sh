#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Proves the README's commands as a newcomer's machine meets them: makes a fresh Debian root of a
# release (debootstrap, minbase, from this machine's own apt sources), puts the sources in as
# `git archive` gives them (with any uncommitted changes to tracked files), and runs the test
# command inside it as root, with an empty environment, no display and no sound server.
#
#   scripts/fresh-root.sh RELEASE [COMMAND]
#
# RELEASE is a Debian code name or number: bookworm or 12, trixie or 13. COMMAND, run from the
# sources' folder inside the root, is `bash .ci/run` unless given (`scripts/package.sh`, say).
# Needs root. The root is made in BRIKKA_ROOT_DIR (default /var/tmp/brikka-root-RELEASE), removed
# first if it is there, and removed again afterwards unless BRIKKA_ROOT_KEEP=1. Every process
# started inside ends with the run: the root has its own process and mount namespaces.
set -euo pipefail
root_of_sources="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

case "${1:-}" in
    12 | bookworm) release=bookworm ;;
    13 | trixie) release=trixie ;;
    *) echo "usage: $0 bookworm|trixie|12|13 [COMMAND]" >&2; exit 2 ;;
esac
command="${2:-bash .ci/run}"
[ "$(id -u)" -eq 0 ] || { echo "$0 needs root (debootstrap, chroot, mounts)" >&2; exit 1; }
command -v debootstrap >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap

# The mirror this machine's own apt sources use for Debian itself.
mirror="$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 2>/dev/null |
    awk '$2 !~ /-/ && $1 ~ /\/debian\/?$/ {print $1; exit}')"
mirror="${mirror:-http://deb.debian.org/debian/}"

dir="${BRIKKA_ROOT_DIR:-/var/tmp/brikka-root-$release}"
remove_root() {
    # Only what debootstrap made: never follow anything out of the root.
    [ -d "$dir" ] && rm -rf --one-file-system "$dir"
    return 0
}
remove_root
[ "${BRIKKA_ROOT_KEEP:-0}" = 1 ] || trap remove_root EXIT

echo "== a fresh Debian $release root in $dir, from $mirror"
debootstrap --variant=minbase "$release" "$dir" "$mirror" >"$dir.debootstrap.log" 2>&1 ||
    { tail -20 "$dir.debootstrap.log" >&2; exit 1; }
rm -f "$dir.debootstrap.log"
cp /etc/resolv.conf "$dir/etc/resolv.conf"

echo "== the sources, as git archive gives them, in /src/brikka"
mkdir -p "$dir/src"
tree="$(git -C "$root_of_sources" stash create)"
git -C "$root_of_sources" archive --format=tar --prefix=brikka/ "${tree:-HEAD}" | tar -x -C "$dir/src"

echo "== $command, as root with an empty environment"
start=$(date +%s)
status=0
unshare --mount --pid --fork --propagation private bash -c '
    set -e
    dir=$1
    mount -t proc proc "$dir/proc"
    mount --rbind /sys "$dir/sys"
    mount --rbind /dev "$dir/dev"
    mount -t tmpfs tmpfs "$dir/run"
    exec env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root CI=true \
        chroot "$dir" /bin/bash -c "cd /src/brikka && $2" </dev/null
' fresh-root "$dir" "$command" || status=$?
echo "== Debian $release: '$command' ended with status $status after $(($(date +%s) - start)) s"
exit $status
