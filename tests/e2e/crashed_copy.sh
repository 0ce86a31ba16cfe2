#!/usr/bin/env bash
# A copy killed with SIGKILL leaves its lock and socket behind; the next start still works, and
# a copy after that finds the new one.
source "$(dirname "$0")/lib.sh"

start_game
wait_window 10000 || fail "no window"
kill -9 "$GAME_PID"
wait "$GAME_PID" 2>/dev/null
[ -e "$XDG_RUNTIME_DIR/brikka.lock" ] || fail "expected a lock file left behind"

start_game
restarted=$GAME_PID
sleep 0.3
wait_window 10000 || fail "no window after the crash"
alive "$restarted" || fail "the new start ended"

start_game
wait_exit "$GAME_PID" 3000 || fail "a copy after the restart did not end"
alive "$restarted" || fail "the restarted copy ended"
echo "ok: started again after kill -9"
