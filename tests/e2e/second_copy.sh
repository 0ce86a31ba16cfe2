#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A second copy, with the first one minimized: it ends within two seconds without a window of
# its own, and the first copy's window is back.
source "$(dirname "$0")/lib.sh"

start_game
first=$GAME_PID
wait_until 10000 has_window "$first" || fail "no window"
minimized() { [ "$(map_state "$WINDOW")" = IsUnMapped ]; }
viewable() { [ "$(map_state "$WINDOW")" = IsViewable ]; }
# The window manager may take a moment before it handles the window.
minimize() { xdotool windowminimize "$WINDOW" && wait_until 500 minimized; }
wait_until 10000 minimize || fail "the window did not minimize"

started=$(now_ms)
start_game
second=$GAME_PID
while ! ended "$second"; do
    [ -n "$(xdotool search --onlyvisible --pid "$second" 2>/dev/null)" ] &&
        fail "the second copy mapped a window"
    [ $(($(now_ms) - started)) -gt 2000 ] && fail "the second copy still runs after 2 s"
    sleep 0.02
done
wait "$second"
status=$?
took=$(($(now_ms) - started))
[ "$status" = 0 ] || fail "the second copy ended with status $status"

wait_until 5000 viewable || fail "the first copy's window is still minimized"
alive "$first" || fail "the first copy ended"
[ "$(game_windows | wc -l)" = 1 ] || fail "not exactly one game window"
echo "ok: the second copy ended after $took ms; the first window is shown again"
