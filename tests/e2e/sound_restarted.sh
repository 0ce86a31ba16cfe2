#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The sound server dies in the middle of a level and a new one starts in its place: the game
# plays on silently meanwhile, and its cues sound again from the new server without a restart.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/soundlib.sh"

own_server
listen
start_level_heard

kill -9 "$OWN_SERVER_PID"
wait "$OWN_SERVER_PID" 2>/dev/null
for _ in 1 2 3; do
    wait_board_change 5000 || fail "play stands still without a server"
done
alive "$GAME_PID" || fail "the game ended with the server"

own_server
listen
wait_heard 0 "${FALL_BAND[@]}" 0.03 15000 || fail "no cue from the new server"
exit_at=$(heard_at)
click_exit
wait_exit "$GAME_PID" 5000 || fail "the program did not end after Exit"
wait_heard "$exit_at" "${GOODBYE_BAND[@]}" 0.05 5000 || fail "no goodbye cue from the new server"
echo "ok: silent without a server, cues again from the new one"
