#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds Brikka and starts the game.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --parallel "$(nproc)"
exec "$root/build/shell/brikka" "$@"
