#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Four copies started at the same moment leave exactly one, with one window.
source "$(dirname "$0")/lib.sh"

pids=()
for _ in 1 2 3 4; do
    start_game
    pids+=("$GAME_PID")
done
running() {
    local pid count=0
    for pid in "${pids[@]}"; do
        ended "$pid" || count=$((count + 1))
    done
    echo "$count"
}
one_left() { [ "$(running)" = 1 ]; }
wait_until 15000 one_left || fail "$(running) copies run"
wait_until 10000 has_window "$(for pid in "${pids[@]}"; do ended "$pid" || echo "$pid"; done)" ||
    fail "the copy left has no window"
[ "$(game_windows | wc -l)" = 1 ] || fail "$(game_windows | wc -l) game windows"
echo "ok: one copy of four runs"
