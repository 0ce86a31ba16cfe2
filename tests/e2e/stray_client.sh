#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Clients that write garbage (requests of the second form that are not well formed among it),
# say nothing or come in a flood change nothing: the game keeps playing and its minimized window
# stays minimized. The exact request still restores it.
source "$(dirname "$0")/lib.sh"
[ -x "$RAWCLIENT" ] || fail "RAWCLIENT is not set"

start_game
wait_until 10000 has_window "$GAME_PID" || fail "no window"
click_start
board_busy() {
    screenshot "$E2E_DIR/one.png" 2>/dev/null && [ -n "$(filled_cells "$E2E_DIR/one.png")" ]
}
wait_until 10000 board_busy || fail "Start Level 1 brought no brick"
minimized() { [ "$(map_state "$WINDOW")" = IsUnMapped ]; }
viewable() { [ "$(map_state "$WINDOW")" = IsViewable ]; }
minimize() { xdotool windowminimize "$WINDOW" && wait_until 500 minimized; }
wait_until 10000 minimize || fail "the window did not minimize"

for bytes in 'hello' '\xff\xfe\x00\x01' 'BRIKKA RESTORE 1\nX' 'BRIKKA RESTORE 3\n' 'BRIKKA' \
    'BRIKKA RESTORE 2 time=0\n' 'BRIKKA RESTORE 2 token=a\x01\n' 'BRIKKA RESTORE 2 colour=red\n' \
    'BRIKKA RESTORE 2 time=1 time=2\n' "BRIKKA RESTORE 2 token=$(printf '%0500d' 0)\\n"; do
    "$RAWCLIENT" "$SOCKET" "$bytes" 100 || fail "could not write '$bytes'"
done
for _ in $(seq 1 40); do
    "$RAWCLIENT" "$SOCKET" '' 3000 &
    E2E_PIDS+=($!)
done
# Nothing is to happen: give the strays a second in which they could do harm.
sleep 1
minimized || fail "a stray client restored the window"
alive "$GAME_PID" || fail "the game ended"

# Still playing: the brick has moved on while minimized.
"$RAWCLIENT" "$SOCKET" 'BRIKKA RESTORE 1\n' 0 || fail "could not send the request"
wait_until 5000 viewable || fail "the exact request did not restore the window"
screenshot "$E2E_DIR/one.png"
board_moved() {
    screenshot "$E2E_DIR/two.png" 2>/dev/null &&
        ! cmp -s <(filled_cells "$E2E_DIR/one.png") <(filled_cells "$E2E_DIR/two.png")
}
wait_until 5000 board_moved || fail "the board stands still: play is blocked"
echo "ok: strays ignored, play goes on, the request restores"
