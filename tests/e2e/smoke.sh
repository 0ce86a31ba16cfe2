#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start, "Start Level 1", the first brick near the top with its left edge in column 7, Left moves
# it one column, "Exit" ends the program; all of it without a word on the terminal.
source "$(dirname "$0")/lib.sh"

# As CI and a bare root start it: no locale chosen. A normal start and Exit write nothing.
LANG= LC_ALL= LC_CTYPE= LANGUAGE= start_game
wait_until 10000 has_window "$GAME_PID" || fail "no window"
click_start
clicked=$(now_ms)
brick_shown() {
    screenshot "$E2E_DIR/before.png" 2>/dev/null && [ -n "$(filled_cells "$E2E_DIR/before.png")" ]
}
wait_until 10000 brick_shown || fail "Start Level 1 brought no brick"
left="$(filled_cells "$E2E_DIR/before.png" | sort -n -k2 | awk 'NR == 1 {print $2}')"
[ "$left" = 7 ] || fail "the brick's left edge is in column '$left', not 7"
first_row="$(filled_cells "$E2E_DIR/before.png" | sort -n | awk 'NR == 1 {print $1}')"
# It falls a row every 170 ms at most: the first picture of it may come a little late.
[ "$first_row" -le $((($(now_ms) - clicked) / 170 + 2)) ] ||
    fail "the brick has fallen to row $first_row already"

# Keys go to the window with the input focus: the window manager gives it with the click on
# Start, in its own time on a busy machine.
wait_until 10000 game_focused || fail "the game's window did not take the focus"
key Left
left_after=""
moved_left() {
    screenshot "$E2E_DIR/after.png" 2>/dev/null || return 1
    left_after="$(filled_cells "$E2E_DIR/after.png" | sort -n -k2 | awk 'NR == 1 {print $2}')"
    [ "$left_after" = 6 ]
}
wait_until 5000 moved_left ||
    fail "after Left the brick's left edge is in column '$left_after', not 6"

click_exit
wait_until 10000 ended "$GAME_PID" || fail "the program did not end after Exit"
[ -s "$E2E_DIR/game.log" ] && fail "the game wrote: $(head -5 "$E2E_DIR/game.log")"
echo "ok: brick at column $left, row $first_row; after Left at column $left_after; Exit ended it"
