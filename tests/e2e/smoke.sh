#!/usr/bin/env bash
# Start, "Start Level 1", the first brick at the top of column 7, Left moves it one column, "Exit"
# ends the program.
source "$(dirname "$0")/lib.sh"

start_game
wait_window 10000 || fail "no window"
sleep 0.5
click_start
sleep 0.3
screenshot "$E2E_DIR/before.png"
read -r top left <<<"$(filled_cells "$E2E_DIR/before.png" | sort -n -k2 | awk 'NR == 1 {print $1, $2}')"
[ "$left" = 7 ] || fail "the brick's left edge is in column '$left', not 7"
first_row="$(filled_cells "$E2E_DIR/before.png" | sort -n | awk 'NR == 1 {print $1}')"
[ "$first_row" -le 3 ] || fail "the brick has fallen to row $first_row already"

key Left
sleep 0.05
screenshot "$E2E_DIR/after.png"
left_after="$(filled_cells "$E2E_DIR/after.png" | sort -n -k2 | awk 'NR == 1 {print $2}')"
[ "$left_after" = 6 ] || fail "after Left the brick's left edge is in column '$left_after', not 6"

click_exit
wait_exit "$GAME_PID" 5000 || fail "the program did not end after Exit"
echo "ok: brick at column $left, row $first_row; after Left at column $left_after; Exit ended it"
