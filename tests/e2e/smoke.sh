#!/usr/bin/env bash
# Start, "Start Level 1", the first brick at the top of column 7, Left moves it one column, "Exit"
# ends the program.
source "$(dirname "$0")/lib.sh"

start_game
wait_window 10000 || fail "no window"
click_start
wait_brick 10000 || fail "no brick after Start Level 1"
# The first picture with a brick (on a slow machine it may have fallen a few rows by then, but it
# stays in its column).
cp "$E2E_DIR/board.png" "$E2E_DIR/before.png"
filled_cells "$E2E_DIR/before.png" >"$E2E_DIR/before.txt"
left="$(sort -n -k2 "$E2E_DIR/before.txt" | awk 'NR == 1 {print $2}')"
[ "$left" = 7 ] || fail "the brick's left edge is in column '$left', not 7"
first_row="$(sort -n "$E2E_DIR/before.txt" | awk 'NR == 1 {print $1}')"
[ "$first_row" -le 10 ] || fail "the brick has fallen to row $first_row already"

key Left
wait_board 5000 awk '$2 == 6 { moved = 1 } END { exit !moved }' ||
    fail "after Left the brick's left edge is not in column 6"
left_after=6

click_exit
wait_exit "$GAME_PID" 5000 || fail "the program did not end after Exit"
echo "ok: brick at column $left, row $first_row; after Left at column $left_after; Exit ended it"
