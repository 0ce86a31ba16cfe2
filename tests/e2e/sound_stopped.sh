#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A sound server stopped (SIGSTOP) in the middle of a level: the game plays on while it stands
# still, cues sound again once it goes on (SIGCONT), and Exit ends the program within seconds
# while it is stopped. A game started while the server is stopped shows its window as usual.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/soundlib.sh"

own_server
listen
start_level_heard

kill -STOP "$OWN_SERVER_PID"
for _ in 1 2 3; do
    wait_board_change 5000 || fail "play stands still while the server is stopped"
done
key Left Insert
wait_board_change 5000 || fail "play stands still after keys while the server is stopped"
kill -CONT "$OWN_SERVER_PID"

again_at=$(heard_at)
wait_heard "$again_at" "${FALL_BAND[@]}" 0.03 10000 || fail "no cue after the server went on"

kill -STOP "$OWN_SERVER_PID"
exit_started=$(now_ms)
click_exit
wait_exit "$GAME_PID" 5000 || fail "Exit did not end the program while the server was stopped"
exit_ms=$(($(now_ms) - exit_started))

# A start while the server is stopped.
started=$(now_ms)
start_game
wait_window 10000 || fail "no window while the server is stopped"
shown_ms=$(($(now_ms) - started))
click_start
wait_brick 5000 || fail "no brick while the server is stopped"
wait_board_change 5000 || fail "play stands still in a game started while the server is stopped"
exit_started=$(now_ms)
click_exit
wait_exit "$GAME_PID" 5000 || fail "Exit did not end a game started while the server was stopped"
kill -CONT "$OWN_SERVER_PID"
echo "ok: played on while stopped, cues again after; Exit $exit_ms ms while stopped;" \
    "a start while stopped: window after $shown_ms ms, Exit $(($(now_ms) - exit_started)) ms"
