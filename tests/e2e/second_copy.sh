#!/usr/bin/env bash
# A second copy, with the first one minimized: it ends within two seconds without a window of
# its own, and the first copy's window is back.
source "$(dirname "$0")/lib.sh"

start_game
first=$GAME_PID
wait_window 10000 || fail "no window"
sleep 0.5
xdotool windowminimize --sync "$WINDOW"
[ "$(map_state "$WINDOW")" = IsUnMapped ] || fail "the window did not minimize"

started=$(now_ms)
start_game
second=$GAME_PID
while alive "$second" && [ "$(ps -o stat= -p "$second" | cut -c1)" != Z ]; do
    if [ -n "$(xdotool search --pid "$second" 2>/dev/null)" ]; then
        [ -n "$(xdotool search --onlyvisible --pid "$second" 2>/dev/null)" ] &&
            fail "the second copy mapped a window"
    fi
    [ $(($(now_ms) - started)) -gt 2000 ] && fail "the second copy still runs after 2 s"
    sleep 0.02
done
wait "$second"
status=$?
took=$(($(now_ms) - started))
[ "$status" = 0 ] || fail "the second copy ended with status $status"

for _ in $(seq 1 100); do
    [ "$(map_state "$WINDOW")" = IsViewable ] && break
    sleep 0.02
done
[ "$(map_state "$WINDOW")" = IsViewable ] || fail "the first copy's window is still minimized"
alive "$first" || fail "the first copy ended"
[ "$(game_windows | wc -l)" = 1 ] || fail "not exactly one game window"
echo "ok: the second copy ended after $took ms; the first window is shown again"
