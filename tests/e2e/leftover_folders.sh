#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Without a runtime folder of the user's alone (none, or one that others may read), the game makes
# brikka-<uid> in the temporary folder for its lock and socket, and Qt makes runtime-<user> there.
# Whether the game ends by Exit or by a signal, the folders it made are gone after it; a folder
# that was there before it started, or that holds something, stays.
source "$(dirname "$0")/lib.sh"

own="brikka-$(id -u)"
qts="runtime-$(id -un)"

# run what end [env(1) arguments...]: a copy with the temporary folder $tmp, ended by "exit" or
# by a signal's name; it must end with status 0.
run() {
    local what=$1 end=$2
    shift 2
    start_env "$E2E_DIR/folders.log" "$@" TMPDIR="$tmp"
    wait_until 10000 has_window "$GAME_PID" || fail "$what: no window"
    if [ "$end" = exit ]; then
        click_exit
    else
        kill -"$end" "$GAME_PID"
    fi
    wait_until 10000 ended "$GAME_PID" || fail "$what: the game did not end"
    wait "$GAME_PID" || fail "$what: the game ended with status $?"
}

# Made by the game: nothing stays, whatever ends it.
shared="$E2E_DIR/shared-runtime"
mkdir -m 755 "$shared"
while read -r end runtime; do
    tmp="$E2E_DIR/tmp-$end-$runtime"
    mkdir -m 1777 "$tmp"
    if [ "$runtime" = none ]; then
        run "ended by $end, no runtime folder" "$end" -u XDG_RUNTIME_DIR
    else
        run "ended by $end, a runtime folder others read" "$end" XDG_RUNTIME_DIR="$shared"
    fi
    left="$(ls -A "$tmp")"
    [ -z "$left" ] || fail "ended by $end ($runtime): left in the temporary folder: $left"
    echo "ok: ended by $end, runtime folder $runtime: nothing left"
done <<'CASES'
exit none
TERM none
QUIT none
USR1 none
ALRM shared
exit shared
CASES
[ -z "$(ls -A "$shared")" ] || fail "something was left in the shared runtime folder"

# There before the game: they stay, as they were.
tmp="$E2E_DIR/tmp-before"
mkdir -m 1777 "$tmp"
mkdir -m 700 "$tmp/$own" "$tmp/$qts"
run "folders there before" TERM -u XDG_RUNTIME_DIR
[ -d "$tmp/$own" ] && [ -d "$tmp/$qts" ] || fail "a folder that was there before was removed"
[ -z "$(ls -A "$tmp/$own")" ] || fail "the lock or socket stayed: $(ls -A "$tmp/$own")"
echo "ok: folders there before the game stay"

# Made by the game, but something else was put in it meanwhile: it stays with what it holds.
tmp="$E2E_DIR/tmp-filled"
mkdir -m 1777 "$tmp"
start_env "$E2E_DIR/folders.log" -u XDG_RUNTIME_DIR TMPDIR="$tmp"
wait_until 10000 has_window "$GAME_PID" || fail "filled: no window"
echo kept >"$tmp/$own/kept"
end_game "$GAME_PID" || fail "filled: the game did not end cleanly"
[ "$(cat "$tmp/$own/kept" 2>/dev/null)" = kept ] || fail "a folder that holds a file was removed"
[ "$(ls -A "$tmp/$own")" = kept ] || fail "filled: the game's folder holds: $(ls -A "$tmp/$own")"
[ "$(ls -A "$tmp")" = "$own" ] || fail "filled: the temporary folder holds: $(ls -A "$tmp")"
echo "ok: a folder made by the game that holds something stays"
