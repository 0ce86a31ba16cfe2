#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds Brikka twice (normally, and the engine with AddressSanitizer
# and UndefinedBehaviorSanitizer), makes and checks the Debian package, and runs every test. The
# tests of the real program get a virtual display with a window manager and a silent sound
# server, started here and stopped again at the end.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

"$root/scripts/setup.sh"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --parallel "$jobs"
# The Debian package, checked by lintian and appstreamcli, as scripts/package.sh makes it.
"$root/scripts/package.sh"
cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug \
    -DBRIKKA_ENGINE_ONLY=ON -DBRIKKA_SANITIZE=ON >/dev/null
cmake --build "$root/build-sanitize" --parallel "$jobs"

# shellcheck source=scripts/session.sh
source "$root/scripts/session.sh"
session_start
trap session_stop EXIT

status=0
echo "== engine under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir "$root/build-sanitize" --output-on-failure --parallel "$jobs" || status=1
echo "== all tests"
ctest --test-dir "$root/build" --output-on-failure || status=1
exit $status
