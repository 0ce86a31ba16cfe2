#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds Brikka and makes its Debian package,
# build/brikka_<version>_<arch>.deb, then checks it: lintian must find no error, the AppStream
# metadata must validate.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"

# Only the package of this build is left in build/.
rm -f "$build"/brikka_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log") || { cat "$build/cpack.log" >&2; exit 1; }
deb="$(ls "$build"/brikka_*.deb)"

appstreamcli validate --no-net "$build"/packaging/*.metainfo.xml
# lintian says it would rather not run as root (as CI does); it checks the same.
status=0
report="$(lintian --fail-on error "$deb" 2>&1)" || status=$?
printf '%s\n' "$report" | grep -v 'running with root privileges' || true
[ "$status" -eq 0 ] || { echo "lintian finds errors in $deb" >&2; exit 1; }

echo "Package: $deb"
