#!/usr/bin/env bash
# cmake --install into a fresh prefix gives the game with its cues, a launcher, a desktop entry
# and the icon; the launcher, started from elsewhere, runs the installed game.
source "$(dirname "$0")/lib.sh"

prefix="$E2E_DIR/prefix"
cmake --install "${BRIKKA_BUILD:?build directory}" --prefix "$prefix" >"$E2E_DIR/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -3 "$E2E_DIR/install.log")"

[ -x "$prefix/lib/brikka/brikka" ] || fail "no lib/brikka/brikka"
for cue in 01 02 03 04 05 06 07 08 09 10 11; do
    [ -s "$prefix/lib/brikka/Brikka$cue.dat" ] || fail "cue $cue is not beside the installed game"
done
[ -x "$prefix/bin/brikka" ] || fail "no launcher in bin"
[ -s "$prefix/share/pixmaps/brikka.xpm" ] || fail "no icon"
entry="$prefix/share/applications/brikka.desktop"
[ -s "$entry" ] || fail "no desktop entry"
exec_line="$(sed -n 's/^Exec=//p' "$entry")"
icon_line="$(sed -n 's/^Icon=//p' "$entry")"
[ "$exec_line" = "$prefix/bin/brikka" ] || fail "the entry runs '$exec_line'"
[ -s "$icon_line" ] || fail "the entry's icon '$icon_line' is missing"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"

# Started from the launcher in another directory, as a desktop menu would.
(cd / && exec "$exec_line") >>"$E2E_DIR/game.log" 2>&1 &
GAME_PID=$!
E2E_PIDS+=("$GAME_PID")
wait_window 10000 || fail "the installed game shows no window"
click_exit
wait_exit "$GAME_PID" 5000 || fail "the installed game did not end after Exit"
echo "ok: installed under $prefix and started from its launcher"
