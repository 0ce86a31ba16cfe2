#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A copy killed with SIGKILL leaves its lock and socket behind; the next start still works, and
# a copy after that finds the new one.
source "$(dirname "$0")/lib.sh"

start_game
wait_until 10000 has_window "$GAME_PID" || fail "no window"
kill -9 "$GAME_PID"
wait "$GAME_PID" 2>/dev/null
[ -e "$XDG_RUNTIME_DIR/brikka.lock" ] || fail "expected a lock file left behind"

start_game
restarted=$GAME_PID
wait_until 10000 has_window "$restarted" || fail "no window after the crash"

start_game
wait_until 3000 ended "$GAME_PID" || fail "a copy after the restart did not end"
ended "$restarted" && fail "the restarted copy ended"
echo "ok: started again after kill -9"
