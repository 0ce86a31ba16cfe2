#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts under abuse. Each case shows a window whose Start and Exit work, or ends with one line
# that names the cause:
#   stderr closed, with no private folder for the lock: the line about the lock goes nowhere,
#   not into a socket or the display connection that took descriptor 2;
#   a game folder whose name is no UTF-8: the cues are still heard;
#   no session bus: none is started for the game;
#   the lock held by a process that is not the game and does not answer: one line that names
#   it, status 1, no window;
#   a read-only or full temporary folder: the line names that cause.
source "$(dirname "$0")/lib.sh"

LOCK="$XDG_RUNTIME_DIR/brikka.lock"

# play_and_exit what: Start brings a brick and Exit ends the copy in GAME_PID with status 0.
play_and_exit() {
    wait_until 10000 has_window "$GAME_PID" || fail "$1: no window"
    click_start
    wait_brick 10000 || fail "$1: Start Level 1 brought no brick"
    click_exit
    wait_until 10000 ended "$GAME_PID" || fail "$1: Exit did not end the game"
    wait "$GAME_PID" || fail "$1: Exit ended the game with status $?"
}

# A temporary folder in which the fallback for the lock is not private: the game warns.
shared="$E2E_DIR/shared"
mkdir -p "$shared/brikka-$(id -u)"
chmod 777 "$shared/brikka-$(id -u)"
env -u XDG_RUNTIME_DIR TMPDIR="$shared" "$BRIKKA" >/dev/null 2>&- &
GAME_PID=$!
E2E_PIDS+=("$GAME_PID")
wait_until 10000 has_window "$GAME_PID" || fail "stderr closed: no window"
[ "$(readlink "/proc/$GAME_PID/fd/2")" = /dev/null ] ||
    fail "stderr closed: descriptor 2 is $(readlink "/proc/$GAME_PID/fd/2")"
play_and_exit "stderr closed"
echo "ok: stderr closed: descriptor 2 is /dev/null, Start and Exit work"

# The game in a folder named with a byte that is no UTF-8; started from there.
folder="$E2E_DIR/caf"$'\xe9'
mkdir "$folder"
cp "$BRIKKA" "$SOUND_MODULE" "$(dirname "$BRIKKA")"/Brikka*.dat "$folder/"
record_start "$E2E_DIR/welcome.raw"
(cd "$folder" && exec ./brikka) >/dev/null 2>&1 &
GAME_PID=$!
E2E_PIDS+=("$GAME_PID")
heard() { above "$(rms "$E2E_DIR/welcome.raw")" 0.001; }
wait_until 10000 heard || fail "no cue heard from a game in a folder named with \\xe9"
record_stop
play_and_exit "folder not UTF-8"
echo "ok: in a folder named with \\xe9 the cues are heard"

# No session bus: the D-Bus library would start one through dbus-launch. A stand-in on the PATH
# notes being called (Debian's own is called first, where installed).
mkdir "$E2E_DIR/bin"
printf '#!/bin/sh\ntouch "%s/launched"\nexit 1\n' "$E2E_DIR" >"$E2E_DIR/bin/dbus-launch"
chmod +x "$E2E_DIR/bin/dbus-launch"
env -u DBUS_SESSION_BUS_ADDRESS PATH="$E2E_DIR/bin:$PATH" "$BRIKKA" >/dev/null 2>&1 &
GAME_PID=$!
E2E_PIDS+=("$GAME_PID")
wait_until 10000 has_window "$GAME_PID" || fail "no session bus: no window"
[ -e "$E2E_DIR/launched" ] && fail "no session bus: dbus-launch was called"
for daemon in $(pgrep -x dbus-daemon); do
    grep -qz "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" "/proc/$daemon/environ" 2>/dev/null &&
        fail "no session bus: a bus was started for the game (pid $daemon)"
done
play_and_exit "no session bus"
echo "ok: without a session bus none is started"

# The lock held by a process that is not the game: flock(1), holding it while a sleep runs.
flock "$LOCK" sleep 600 >/dev/null 2>&1 &
holder=$!
E2E_PIDS+=("$holder")
wait_until 10000 sh -c "! flock -n '$LOCK' true" || fail "flock did not take the lock"
err="$(timeout 20 "$BRIKKA" 2>&1 >/dev/null)"
status=$?
pkill -P "$holder" sleep
wait "$holder" 2>/dev/null
[ "$status" = 1 ] || fail "lock held by a stranger: status $status: $err"
[ "$(printf '%s\n' "$err" | wc -l)" = 1 ] &&
    [[ "$err" == "brikka: process $holder (flock) holds the lock $LOCK but does not answer"* ]] ||
    fail "lock held by a stranger: the line was: $err"
echo "ok: lock held by a stranger: $err"

# A temporary folder that is read-only, or full, with no runtime folder and no home: the line
# says so, and the game still runs (without the one-copy rule). Each in a mount namespace of its
# own, where this machine allows one.
if unshare -m true 2>/dev/null; then
    mkdir "$E2E_DIR/tmpfs"
    touch "$E2E_DIR/no-home"
    for fault in "ro:Read-only file system" "nr_inodes=1:No space left on device"; do
        option=${fault%%:*} reason=${fault#*:}
        env -u XDG_RUNTIME_DIR TMPDIR="$E2E_DIR/tmpfs" HOME="$E2E_DIR/no-home" unshare -m sh -c \
            'mount -t tmpfs -o "size=64k,mode=1777,$1" tmpfs "$0" && exec "$2"' \
            "$E2E_DIR/tmpfs" "$option" "$BRIKKA" >/dev/null 2>"$E2E_DIR/fault.log" &
        GAME_PID=$!
        E2E_PIDS+=("$GAME_PID")
        wait_until 10000 has_window "$GAME_PID" || fail "$reason: no window"
        grep -q "^brikka: .*$reason" "$E2E_DIR/fault.log" ||
            fail "$reason: the line was: $(cat "$E2E_DIR/fault.log")"
        end_game "$GAME_PID" || fail "$reason: the copy did not end cleanly"
        echo "ok: $(cat "$E2E_DIR/fault.log")"
    done
else
    echo "skipped: no mount namespace here for a read-only or full temporary folder"
fi
