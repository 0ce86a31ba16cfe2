#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Something else takes the socket's place: a second start counts only on the game's own answer.
#   The running copy takes its place back from another program listening there, a folder (empty
#   or not) or a file, at once: a second start brings its minimized window forward, status 0,
#   and whatever a folder or file held is kept aside in the private folder.
#   The running copy stopped meanwhile: a second start ends with status 1 and one line naming the
#   copy that holds the lock and what holds the socket's place; once the copy goes on, it takes
#   its place back and a third start brings its window forward.
#   No copy runs, a stranger holds the lock and another listens on the socket: status 1, one line
#   naming both, no window.
source "$(dirname "$0")/lib.sh"
[ -x "${HUNGSERVER:-}" ] || fail "HUNGSERVER is not set"

LOCK="$XDG_RUNTIME_DIR/brikka.lock"
SQUATTER=""

# squat: another program listens on the socket's path, in place of whatever lay there; its pid
# is in SQUATTER once it listens.
squat() {
    "$HUNGSERVER" "$SOCKET" &
    SQUATTER=$!
    E2E_PIDS+=("$SQUATTER")
    wait_until 10000 squatter_listens || fail "the other program does not listen"
}
# listening_on pid: the inodes of the process's listening local sockets, as /proc/net/unix names
# them (Num RefCount Protocol Flags Type St Inode Path). Not by their path: Qt binds its socket
# under another name and renames it into place.
listening_on() {
    local inode
    for inode in $(ls -l "/proc/$1/fd" 2>/dev/null | sed -n 's/.*socket:\[\([0-9]*\)\]$/\1/p'); do
        awk -v inode="$inode" '$7 == inode && $4 == "00010000" {print inode}' /proc/net/unix
    done
}
squatter_listens() { [ -n "$(listening_on "$SQUATTER")" ]; }
# listens_anew: the first copy listens on a socket other than the one it listened on before.
listens_anew() {
    local now
    now="$(listening_on "$first")"
    [ -n "$now" ] && [ "$now" != "$before" ]
}
unsquat() {
    [ -n "$SQUATTER" ] && kill -9 "$SQUATTER" 2>/dev/null && wait "$SQUATTER" 2>/dev/null
    SQUATTER=""
}
plant_folder() { rm -f "$SOCKET" && mkdir "$SOCKET"; }
plant_full_folder() { plant_folder && echo mine >"$SOCKET/kept"; }
plant_file() { rm -f "$SOCKET" && echo mine >"$SOCKET"; }

minimized() { [ "$(map_state "$WINDOW")" = IsUnMapped ]; }
viewable() { [ "$(map_state "$WINDOW")" = IsViewable ]; }
minimize() { xdotool windowminimize "$WINDOW" && wait_until 500 minimized; }
forward() { viewable && in_front "$(x11_id "$WINDOW")"; }

# later_start: a later copy that must end within 20 s; its status in STATUS, its stderr in ERR.
later_start() {
    start_env "$E2E_DIR/later.log"
    wait_until 20000 ended "$GAME_PID" || fail "$1: the later copy still runs after 20 s"
    wait "$GAME_PID"
    STATUS=$?
    ERR="$(cat "$E2E_DIR/later.log")"
    has_window "$GAME_PID" && fail "$1: the later copy showed a window"
}

# aside what: what the folder or file set aside in the private folder holds.
aside() { cat "$XDG_RUNTIME_DIR"/brikka.socket.aside-*/kept "$XDG_RUNTIME_DIR"/brikka.socket.aside-* 2>/dev/null; }

start_game
first=$GAME_PID
wait_until 10000 has_window "$first" || fail "no window"

# ---- The running copy takes its place back. name:plant:what is kept aside
cases=(
    "another program listens:squat:"
    "an empty folder:plant_folder:"
    "a folder holding a file:plant_full_folder:mine"
    "a file:plant_file:mine"
)
for entry in "${cases[@]}"; do
    IFS=: read -r name plant kept <<<"$entry"
    wait_until 10000 minimize || fail "$name: the window did not minimize"
    before="$(listening_on "$first")"
    # Held still for the moment of planting only: it would put its socket back between the
    # removal and the folder.
    kill -STOP "$first"
    $plant || fail "$name: could not plant it"
    kill -CONT "$first"
    wait_until 10000 listens_anew || fail "$name: the running copy did not listen again"
    later_start "$name"
    [ "$STATUS" = 0 ] || fail "$name: the later copy ended with status $STATUS: $ERR"
    [ -z "$ERR" ] || fail "$name: the later copy said: $ERR"
    wait_until 10000 forward || fail "$name: the first window did not come forward"
    [ "$(aside)" = "$kept" ] || fail "$name: kept aside: '$(aside)', not '$kept'"
    rm -rf "$XDG_RUNTIME_DIR"/brikka.socket.aside-*
    unsquat
    echo "ok: $name: the running copy listens again, the second start brought it forward"
done

# ---- The running copy stopped while something takes its place. name:plant:what the line says
cases=(
    "another program listens:squat:and process @SQUATTER@ (e2e_hungserver) listens on $SOCKET"
    "a folder holding a file:plant_full_folder:and a folder lies at $SOCKET"
)
for entry in "${cases[@]}"; do
    IFS=: read -r name plant said <<<"$entry"
    wait_until 10000 minimize || fail "$name: the window did not minimize"
    before="$(listening_on "$first")"
    kill -STOP "$first"
    $plant || fail "$name: could not plant it"
    said=${said//@SQUATTER@/$SQUATTER}
    later_start "stopped, $name"
    kill -CONT "$first"
    [ "$STATUS" = 1 ] || fail "stopped, $name: the later copy ended with status $STATUS: $ERR"
    expected="brikka: process $first (brikka) holds the lock $LOCK $said, but no copy of the game answers; the game is not started twice"
    [ "$ERR" = "$expected" ] || fail "stopped, $name: the line was: $ERR"
    echo "ok: stopped, $name: $ERR"
    # Going on, the copy takes its place back.
    wait_until 10000 listens_anew || fail "stopped, $name: the copy did not listen again"
    minimized || fail "stopped, $name: the window came back without a start"
    later_start "stopped, $name, went on"
    [ "$STATUS" = 0 ] || fail "stopped, $name, went on: status $STATUS: $ERR"
    wait_until 10000 forward || fail "stopped, $name, went on: the window did not come forward"
    rm -rf "$XDG_RUNTIME_DIR"/brikka.socket.aside-*
    unsquat
    echo "ok: stopped, $name: going on, the copy listens again and a third start brings it forward"
done
[ "$(game_windows | wc -l)" = 1 ] || fail "not exactly one game window"
end_game "$first" || fail "the first copy did not end cleanly"

# ---- No copy runs: a stranger holds the lock and another program listens on the socket. The
# lock is held by flock(1) while a sleep runs: a holder that has ended is shown as 0 outside the
# first pid namespace (a container, a Debian root of its own), and could not be named.
flock "$LOCK" sleep 600 >/dev/null 2>&1 &
holder=$!
E2E_PIDS+=("$holder")
wait_until 10000 sh -c "! flock -n '$LOCK' true" || fail "flock did not take the lock"
squat
later_start "strangers"
pkill -P "$holder" sleep
wait "$holder" 2>/dev/null
[ "$STATUS" = 1 ] || fail "strangers: the later copy ended with status $STATUS: $ERR"
[ "$ERR" = "brikka: process $holder (flock) holds the lock $LOCK and process $SQUATTER (e2e_hungserver) listens on $SOCKET, but no copy of the game answers; the game is not started twice" ] ||
    fail "strangers: the line was: $ERR"
[ "$(game_windows | wc -l)" = 0 ] || fail "strangers: a game window shows"
echo "ok: strangers: $ERR"
