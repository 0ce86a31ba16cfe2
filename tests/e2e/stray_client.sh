#!/usr/bin/env bash
# Clients that write garbage, say nothing or come in a flood change nothing: the game keeps
# playing and its minimized window stays minimized. The exact request still restores it.
source "$(dirname "$0")/lib.sh"
[ -x "$RAWCLIENT" ] || fail "RAWCLIENT is not set"

start_game
wait_window 10000 || fail "no window"
sleep 0.5
click_start
sleep 0.2
xdotool windowminimize --sync "$WINDOW"

for bytes in 'hello' '\xff\xfe\x00\x01' 'BRIKKA RESTORE 1\nX' 'BRIKKA RESTORE 2\n' 'BRIKKA'; do
    "$RAWCLIENT" "$SOCKET" "$bytes" 100 || fail "could not write '$bytes'"
done
for _ in $(seq 1 40); do
    "$RAWCLIENT" "$SOCKET" '' 3000 &
    E2E_PIDS+=($!)
done
sleep 1
[ "$(map_state "$WINDOW")" = IsUnMapped ] || fail "a stray client restored the window"
alive "$GAME_PID" || fail "the game ended"

# Still playing: the brick has moved on while minimized.
"$RAWCLIENT" "$SOCKET" 'BRIKKA RESTORE 1\n' 0 || fail "could not send the request"
for _ in $(seq 1 100); do
    [ "$(map_state "$WINDOW")" = IsViewable ] && break
    sleep 0.02
done
[ "$(map_state "$WINDOW")" = IsViewable ] || fail "the exact request did not restore the window"
screenshot "$E2E_DIR/one.png"
sleep 0.5
screenshot "$E2E_DIR/two.png"
cmp -s <(filled_cells "$E2E_DIR/one.png") <(filled_cells "$E2E_DIR/two.png") &&
    fail "the board stands still: play is blocked"
echo "ok: strays ignored, play goes on, the request restores"
