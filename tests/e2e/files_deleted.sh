#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A temporary-file cleaner removes the running copy's socket, its lock, or the whole folder: the
# copy puts them back, a second start still brings its minimized window back, and no second copy
# runs.
source "$(dirname "$0")/lib.sh"

LOCK="$XDG_RUNTIME_DIR/brikka.lock"
start_game
first=$GAME_PID
wait_until 10000 has_window "$first" || fail "no window"
minimized() { [ "$(map_state "$WINDOW")" = IsUnMapped ]; }
viewable() { [ "$(map_state "$WINDOW")" = IsViewable ]; }
minimize() { xdotool windowminimize "$WINDOW" && wait_until 500 minimized; }
back() { [ -S "$SOCKET" ] && [ -f "$LOCK" ]; }

for removed in socket lock both folder; do
    wait_until 10000 minimize || fail "$removed: the window did not minimize"
    case $removed in
        socket) rm -f "$SOCKET" ;;
        lock) rm -f "$LOCK" ;;
        both) rm -f "$SOCKET" "$LOCK" ;;
        folder) rm -rf "$XDG_RUNTIME_DIR" ;;
    esac
    wait_until 5000 back || fail "$removed: the running copy did not put its files back"
    [ "$(stat -c %a "$XDG_RUNTIME_DIR")" = 700 ] || fail "$removed: the folder is not private"
    start_game
    wait_until 5000 ended "$GAME_PID" || fail "$removed: a second copy runs"
    wait "$GAME_PID" || fail "$removed: the second copy ended with status $?"
    wait_until 5000 viewable || fail "$removed: the minimized window did not come back"
    [ "$(game_windows | wc -l)" = 1 ] || fail "$removed: not exactly one game window"
    echo "ok: $removed removed: put back, and a second start brings the window back"
done
end_game "$first" || fail "the first copy did not end cleanly"
[ -e "$LOCK" ] || [ -e "$SOCKET" ] && fail "lock or socket left after the end"
echo "ok: nothing left after the end"
