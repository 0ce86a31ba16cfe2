#!/usr/bin/env bash
# Four copies started at the same moment leave exactly one.
source "$(dirname "$0")/lib.sh"

pids=()
for _ in 1 2 3 4; do
    start_game
    pids+=("$GAME_PID")
done
wait_window 10000 || fail "no window"
sleep 2
running=0
for pid in "${pids[@]}"; do
    if alive "$pid" && [ "$(ps -o stat= -p "$pid" | cut -c1)" != Z ]; then
        running=$((running + 1))
    fi
done
[ "$running" = 1 ] || fail "$running copies run"
[ "$(game_windows | wc -l)" = 1 ] || fail "$(game_windows | wc -l) game windows"
echo "ok: one copy of four runs"
