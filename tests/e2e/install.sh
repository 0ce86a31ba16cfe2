#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cmake --install into a fresh prefix lays the game out as Debian games are laid out; the
# desktop entry's command, started from elsewhere, runs the installed game.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/layout.sh"

prefix="$E2E_DIR/prefix"
cmake --install "${BRIKKA_BUILD:?build directory}" --prefix "$prefix" >"$E2E_DIR/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -3 "$E2E_DIR/install.log")"
check_layout "$prefix" "$prefix"
start_from_entry "$(sed -n 's/^Exec=//p' "$ENTRY")"
echo "ok: installed under $prefix and started from its desktop entry"
