#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whatever lies in the lock's place, the game starts when no copy of it runs, and the copy that
# started still keeps a second one out. A copy that runs keeps its place even when its lock file
# is overwritten with garbage.
source "$(dirname "$0")/lib.sh"

LOCK="$XDG_RUNTIME_DIR/brikka.lock"

# name: how to plant it. All but the last are dated long ago, as a leftover would be.
cases=(
    "garbage:printf '\\377\\376 not a lock\\n\\001' >'$LOCK'"
    "empty:: >'$LOCK'"
    "unreadable:echo 1 >'$LOCK' && chmod 000 '$LOCK'"
    "directory:mkdir -p '$LOCK/inside' && touch '$LOCK/inside/file'"
    "dangling link:ln -s '$E2E_DIR/nowhere' '$LOCK'"
    "link to a file:echo keep >'$E2E_DIR/target' && ln -s '$E2E_DIR/target' '$LOCK'"
    "pipe:mkfifo '$LOCK'"
    "garbage just written:echo garbage >'$LOCK'"
)
for entry in "${cases[@]}"; do
    name=${entry%%:*}
    eval "${entry#*:}" || fail "could not plant: $name"
    [ "$name" = "garbage just written" ] || touch -h -d 2001-01-01 "$LOCK"

    start_game
    first=$GAME_PID
    wait_until 15000 has_window "$first" || fail "$name: no window"
    start_game
    wait_until 5000 ended "$GAME_PID" || fail "$name: a second copy still runs"
    has_window "$GAME_PID" && fail "$name: the second copy showed a window"
    end_game "$first" || fail "$name: the first copy did not end cleanly"
    echo "ok: $name"
done
[ "$(cat "$E2E_DIR/target")" = keep ] || fail "the link's target was changed"

# The running copy's lock replaced by garbage: the copy still answers, so no second one starts.
start_game
first=$GAME_PID
wait_until 10000 has_window "$first" || fail "no window"
rm -f "$LOCK"
echo garbage >"$LOCK"
touch -d 2001-01-01 "$LOCK"
start_game
wait_until 5000 ended "$GAME_PID" || fail "a second copy runs beside the live one"
[ "$(game_windows | wc -l)" = 1 ] || fail "not exactly one game window"
end_game "$first" || fail "the first copy did not end cleanly"
echo "ok: a live copy with garbage for a lock keeps a second one out"
