#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A game that makes no sound keeps nothing open on the sound server: a few seconds after the
# welcome cue, and after the last cue of a paused level, the game has no stream there; the next
# cue opens one again and is heard.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/soundlib.sh"

no_stream() { [ "$(game_streams)" = 0 ]; }

listen
start_game
wait_window 10000 || fail "no window"
wait_heard 0 "${WELCOME_BAND[@]}" 0.05 10000 || fail "no welcome cue"
wait_until 15000 no_stream || fail "the game's stream stays open after the welcome cue"

level_at=$(heard_at)
click_start
wait_brick 10000 || fail "no brick"
wait_heard "$level_at" "${FALL_BAND[@]}" 0.03 10000 || fail "no fall step after the stream was closed"
[ "$(game_streams)" = 1 ] || fail "not one stream while the level plays: $(game_streams)"

click_pause
wait_until 15000 no_stream || fail "the game's stream stays open while the level is paused"
alive "$GAME_PID" || fail "the game ended"
echo "ok: no stream once quiet, after the welcome cue and in a paused level"
