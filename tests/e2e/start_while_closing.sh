#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A start while the running copy plays its goodbye cue shows a new window: a closing copy no
# longer counts as the running one. The closing copy is held still in the middle of its goodbye,
# so the start always falls into it however fast or slow the machine is.
source "$(dirname "$0")/lib.sh"

# A copy of the game whose goodbye cue is long.
mkdir "$E2E_DIR/game"
cp "$BRIKKA" "$SOUND_MODULE" "$(dirname "$BRIKKA")"/Brikka*.dat "$E2E_DIR/game/"
sox -n -r 22050 -b 16 -c 1 -t wav "$E2E_DIR/game/$(cue_file Goodbye)" synth 4 sine 440 vol 0.2 ||
    fail "could not make the goodbye cue"

socket_gone() { [ ! -e "$SOCKET" ]; }

start_game "$E2E_DIR/game/brikka"
first=$GAME_PID
wait_until 10000 has_window "$first" || fail "no window"
wait_until 5000 test -S "$SOCKET" || fail "the first copy does not listen"
click_exit
wait_until 5000 socket_gone || fail "the closing copy still listens"
kill -STOP "$first" || fail "the first copy ended before its goodbye cue was over"

start_game "$E2E_DIR/game/brikka"
second=$GAME_PID
wait_until 10000 has_window "$second" || fail "a start during the goodbye cue showed no window"
kill -CONT "$first"
wait_until 10000 ended "$first" || fail "the closing copy did not end"
wait "$first"
status=$?
[ "$status" = 0 ] || fail "the closing copy ended with status $status"
ended "$second" && fail "the new copy ended with the old one"
[ "$(game_windows | wc -l)" = 1 ] || fail "not exactly one game window"
# The new copy is the running one now.
start_game "$E2E_DIR/game/brikka"
wait_until 5000 ended "$GAME_PID" || fail "a third copy runs beside the new one"
end_game "$second" || fail "the new copy did not end cleanly"
echo "ok: a start during the goodbye cue shows a new window"
