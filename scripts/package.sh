#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds Brikka and makes its Debian packages: the game,
# build/brikka_<version>_<arch>.deb, and its debug symbols, build/brikka-dbgsym_<version>_<arch>.deb.
# Then checks them: lintian (pedantic) must find no error, no warning and no missing hardening in
# the game's package; the AppStream metadata and the desktop entry must validate.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"

# Only the packages of this build are left in build/.
rm -f "$build"/brikka_*.deb "$build"/brikka-dbgsym_*.deb "$build"/brikka-dbgsym_*.ddeb
(cd "$build" && cpack -G DEB >"$build/cpack.log") || { cat "$build/cpack.log" >&2; exit 1; }
for ddeb in "$build"/brikka-dbgsym_*.ddeb; do
    mv "$ddeb" "${ddeb%.ddeb}.deb"
done
deb="$(ls "$build"/brikka_*.deb)"
dbgsym="$(ls "$build"/brikka-dbgsym_*.deb)"

appstreamcli validate --no-net "$build"/packaging/*.metainfo.xml
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop

# lintian says it would rather not run as root (as CI does); it checks the same.
status=0
report="$(lintian --pedantic --fail-on error,warning "$deb" 2>&1)" || status=$?
printf '%s\n' "$report" | grep -v 'running with root privileges' || true
[ "$status" -eq 0 ] || { echo "lintian finds errors or warnings in $deb" >&2; exit 1; }
if printf '%s\n' "$report" | grep -q 'hardening-'; then
    echo "the executable in $deb lacks hardening that Debian builds with" >&2
    exit 1
fi

echo "Packages: $deb $dbgsym"
