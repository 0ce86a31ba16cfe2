#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A stderr that nobody reads does not kill the game (SIGPIPE) however much it writes there, and
# SIGTERM, SIGINT and SIGHUP (the terminal it was started from closed), and SIGQUIT, SIGUSR1,
# SIGUSR2 and SIGALRM, whose default would end it leaving its files, end it cleanly: status 0,
# lock and socket gone, the next start runs.
source "$(dirname "$0")/lib.sh"

# A pipe whose reading end is closed before the game starts: every write to it fails.
mkfifo "$E2E_DIR/pipe"
exec 4<>"$E2E_DIR/pipe"
exec 5>"$E2E_DIR/pipe"
exec 4<&-
# Qt's debug messages make sure that something is written at once.
QT_LOGGING_RULES='*.debug=true' "$BRIKKA" >/dev/null 2>&5 &
GAME_PID=$!
E2E_PIDS+=("$GAME_PID")
exec 5>&-

for signal in TERM INT HUP QUIT USR1 USR2 ALRM; do
    wait_until 10000 has_window "$GAME_PID" || fail "no window before SIG$signal"
    kill -"$signal" "$GAME_PID"
    wait_until 10000 ended "$GAME_PID" || fail "SIG$signal did not end the game"
    wait "$GAME_PID"
    status=$?
    [ "$status" = 0 ] || fail "after SIG$signal the game ended with status $status"
    [ -e "$XDG_RUNTIME_DIR/brikka.lock" ] && fail "SIG$signal left the lock file"
    [ -e "$SOCKET" ] && fail "SIG$signal left the socket"
    echo "ok: SIG$signal: status 0, lock and socket gone"
    start_game
done
wait_until 10000 has_window "$GAME_PID" || fail "no window after the last signal"
end_game "$GAME_PID" || fail "the last copy did not end cleanly"
