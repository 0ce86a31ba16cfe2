#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A stderr that nobody reads, with Qt's logging all turned on: a pipe whose reader never reads
# fills up at once, and nothing the game, Qt or a library writes there may stop the window's
# thread. The window shows, Start Level 1 brings a brick and a key moves it, and SIGTERM ends the
# game with status 0. When a reader comes late, what the game wrote reaches it in order: the
# game's own line about its lock first, Qt's held messages after it.
source "$(dirname "$0")/lib.sh"

# A FIFO held open for reading and writing by this shell, which never reads it.
mkfifo "$E2E_DIR/stderr"
exec 4<>"$E2E_DIR/stderr"

QT_LOGGING_RULES='*=true' "$BRIKKA" >/dev/null 2>&4 &
GAME_PID=$!
E2E_PIDS+=("$GAME_PID")
wait_until 20000 has_window "$GAME_PID" || fail "no window"
click_start
wait_brick 20000 || fail "Start Level 1 brought no brick"
board_cells >"$E2E_DIR/before"
key Left Left Left
moved() { ! board_cells | cmp -s - "$E2E_DIR/before"; }
wait_until 20000 moved || fail "the brick did not move"
kill -TERM "$GAME_PID"
wait_until 10000 ended "$GAME_PID" || fail "SIGTERM did not end the game"
wait "$GAME_PID" || fail "SIGTERM ended the game with status $?"
echo "ok: stderr not read: window, Start, keys and SIGTERM work"
exec 4>&-

# The reader comes once the window shows. Without a private folder (the temporary one's name
# taken, no home) the game says so before anything of Qt's is written.
shared="$E2E_DIR/shared"
mkdir -p "$shared/brikka-$(id -u)"
chmod 777 "$shared/brikka-$(id -u)"
touch "$E2E_DIR/no-home"
rm "$E2E_DIR/stderr"
mkfifo "$E2E_DIR/stderr"
exec 4<>"$E2E_DIR/stderr"
env -u XDG_RUNTIME_DIR TMPDIR="$shared" HOME="$E2E_DIR/no-home" QT_LOGGING_RULES='*=true' \
    "$BRIKKA" >/dev/null 2>&4 &
GAME_PID=$!
E2E_PIDS+=("$GAME_PID")
wait_until 20000 has_window "$GAME_PID" || fail "late reader: no window"
cat <&4 >"$E2E_DIR/read.log" &
E2E_PIDS+=($!)
exec 4>&-
end_game "$GAME_PID" || fail "late reader: the game did not end cleanly"
first_line() { [ -n "$(head -1 "$E2E_DIR/read.log")" ]; }
wait_until 10000 first_line || fail "late reader: nothing arrived"
head -1 "$E2E_DIR/read.log" | grep -q "^brikka: .*find each other by its name" ||
    fail "late reader: the first line was: $(head -1 "$E2E_DIR/read.log")"
# Qt's own lines name their category ("qt.qpa.xcb: ..."); which ones come differs from Qt to Qt.
held() { tail -n +2 "$E2E_DIR/read.log" | grep -q '^qt\.'; }
wait_until 10000 held || fail "late reader: Qt's held message did not arrive"
echo "ok: a late reader gets the game's line first, Qt's messages after it"
