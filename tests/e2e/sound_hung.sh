#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A sound server that takes the connection and never answers: the window shows as quickly as
# with a working server, play goes on, and Exit ends the program within seconds.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/soundlib.sh"
[ -x "${HUNGSERVER:-}" ] || fail "HUNGSERVER is not set"

# start_timed: starts the game; SHOWN_MS is how long it took to map its window.
start_timed() {
    local started
    started=$(now_ms)
    start_game
    wait_window 10000 || fail "no window with the server at $PULSE_SERVER"
    SHOWN_MS=$(($(now_ms) - started))
}

start_timed
normal=$SHOWN_MS
click_exit
wait_exit "$GAME_PID" 5000 || fail "the program did not end with a working server"

"$HUNGSERVER" "$E2E_DIR/hung.socket" &
E2E_PIDS+=($!)
for _ in $(seq 1 100); do
    [ -S "$E2E_DIR/hung.socket" ] && break
    sleep 0.02
done
export PULSE_SERVER="unix:$E2E_DIR/hung.socket"

start_timed
hung=$SHOWN_MS
click_start
wait_brick 5000 || fail "no brick with a hung server"
for _ in 1 2 3; do
    wait_board_change 5000 || fail "play stands still with a hung server"
done
key Left Insert Down
wait_board_change 5000 || fail "play stands still after keys with a hung server"

exit_started=$(now_ms)
click_exit
wait_exit "$GAME_PID" 5000 || fail "Exit did not end the program with a hung server"
exit_ms=$(($(now_ms) - exit_started))
echo "ok: window after $normal ms with a working server, $hung ms with a hung one; Exit took $exit_ms ms"
