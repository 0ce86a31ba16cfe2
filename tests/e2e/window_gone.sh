#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A copy whose window another program destroys ends and lets the next start run. A window that
# another program only took off the screen comes back with the next start.
source "$(dirname "$0")/lib.sh"

start_game
first=$GAME_PID
wait_until 10000 has_window "$first" || fail "no window"
xdotool windowclose "$WINDOW"
wait_until 10000 ended "$first" || fail "the copy without a window still runs"
wait "$first"
status=$?
[ "$status" = 0 ] || fail "the copy ended with status $status"

start_game
first=$GAME_PID
wait_until 10000 has_window "$first" || fail "no window after the destroyed one"
echo "ok: destroyed window: the copy ended with status 0 and the next start shows a window"

xdotool windowunmap --sync "$WINDOW"
[ "$(map_state "$WINDOW")" = IsUnMapped ] || fail "the window is still on the screen"
start_game
wait_until 5000 ended "$GAME_PID" || fail "a second copy runs"
viewable() { [ "$(map_state "$WINDOW")" = IsViewable ]; }
wait_until 5000 viewable || fail "the unmapped window did not come back"
end_game "$first" || fail "the copy did not end cleanly"
echo "ok: unmapped window: shown again by the next start"
