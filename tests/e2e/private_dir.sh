#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Lock and socket lie only in a directory of the user's alone: XDG_RUNTIME_DIR when it is one,
# else brikka-<uid> in the temporary directory where no other user can take or swap it, else the
# user's own cache. A runtime folder that stops being private under a running copy is left for
# the next of these. Where none can be had the game still starts and says so in one line. Nothing
# ever goes into the current directory or a shared place.
source "$(dirname "$0")/lib.sh"

tmp="$E2E_DIR/tmp"
mkdir -p "$tmp" "$E2E_DIR/cwd" "$E2E_DIR/open"
chmod 1777 "$tmp"
chmod 755 "$E2E_DIR/open"
own="$tmp/brikka-$(id -u)"
cd "$E2E_DIR/cwd" || fail "no working directory"

touch "$E2E_DIR/file"
runtimes=(unset relative "$E2E_DIR/open" "$E2E_DIR/file")
if [ "$(id -u)" = 0 ]; then
    mkdir "$E2E_DIR/nobodys" && chmod 700 "$E2E_DIR/nobodys" && chown 65534 "$E2E_DIR/nobodys"
    runtimes+=("$E2E_DIR/nobodys")
fi
for runtime in "${runtimes[@]}"; do
    if [ "$runtime" = unset ]; then
        environment=(-u XDG_RUNTIME_DIR "TMPDIR=$tmp")
    else
        environment=("XDG_RUNTIME_DIR=$runtime" "TMPDIR=$tmp")
    fi
    start_env "$E2E_DIR/first.log" "${environment[@]}"
    first=$GAME_PID
    wait_until 10000 has_window "$first" || fail "$runtime: no window"
    [ -e "$own/brikka.lock" ] && [ -S "$own/brikka.socket" ] ||
        fail "$runtime: no lock and socket in $own"
    [ "$(stat -c '%a %u' "$own")" = "700 $(id -u)" ] || fail "$own is not private"
    start_env "$E2E_DIR/second.log" "${environment[@]}"
    wait_until 5000 ended "$GAME_PID" || fail "$runtime: a second copy runs"
    grep -q '^brikka:' "$E2E_DIR/first.log" && fail "$runtime: $(cat "$E2E_DIR/first.log")"
    end_game "$first" || fail "$runtime: the copy did not end cleanly"
    echo "ok: XDG_RUNTIME_DIR $runtime: lock and socket in $own"
done
[ -z "$(ls -A "$E2E_DIR/open")" ] || fail "something was left in a directory open to others"

# Somebody else made the fallback first and put a lock of their own there; or the temporary
# folder lets others swap the fallback: the user's own cache holds lock and socket, one copy runs.
export HOME="$E2E_DIR/home"
mkdir -m 700 "$HOME"
cache="$HOME/.cache/brikka-$(hostname | tr -c 'A-Za-z0-9.\n-' '_' | cut -c1-64)"
rm -rf "$own"
mkdir -m 777 "$own"
echo "planted" >"$own/brikka.lock"
[ "$(id -u)" = 0 ] && chown -R 65534 "$own"
open_tmp="$E2E_DIR/open-tmp"
mkdir -m 777 "$open_tmp"
for case in "taken|$tmp" "open to all|$open_tmp"; do
    what=${case%%|*} temp=${case#*|}
    start_env "$E2E_DIR/cache.log" -u XDG_RUNTIME_DIR "TMPDIR=$temp"
    first=$GAME_PID
    wait_until 10000 has_window "$first" || fail "$what: no window"
    wait_until 5000 test -S "$cache/brikka.socket" || fail "$what: no socket in $cache"
    [ "$(stat -c '%a %u' "$cache")" = "700 $(id -u)" ] || fail "$what: $cache is not private"
    start_env "$E2E_DIR/cache-second.log" -u XDG_RUNTIME_DIR "TMPDIR=$temp"
    wait_until 5000 ended "$GAME_PID" || fail "$what: a second copy runs"
    wait "$GAME_PID" || fail "$what: the second start ended with status $?"
    grep -q "^brikka:" "$E2E_DIR/cache.log" && fail "$what: $(cat "$E2E_DIR/cache.log")"
    end_game "$first" || fail "$what: the copy did not end cleanly"
    echo "ok: fallback $what: lock and socket in $cache, one copy"
done
[ "$(cat "$own/brikka.lock")" = planted ] || fail "the other user's lock was touched"
[ "$(ls -A "$own")" = brikka.lock ] || fail "something was put into the other user's directory"
[ -z "$(ls -A "$open_tmp")" ] || fail "something was put into a folder open to all"

# The runtime folder stops being private under a running copy: neither copy trusts it any more,
# and a second start still finds the first.
runtime="$E2E_DIR/runtime-opened"
mkdir -m 700 "$runtime"
start_env "$E2E_DIR/opened.log" "XDG_RUNTIME_DIR=$runtime" "TMPDIR=$tmp"
first=$GAME_PID
wait_until 10000 has_window "$first" || fail "opened: no window"
wait_until 5000 test -S "$runtime/brikka.socket" || fail "opened: no socket in $runtime"
chmod 755 "$runtime"
moved() { [ -S "$cache/brikka.socket" ] && [ ! -e "$runtime/brikka.socket" ]; }
wait_until 5000 moved || fail "opened: lock and socket stayed in a folder others read"
start_env "$E2E_DIR/opened-second.log" "XDG_RUNTIME_DIR=$runtime" "TMPDIR=$tmp"
wait_until 5000 ended "$GAME_PID" || fail "opened: a second copy runs"
wait "$GAME_PID" || fail "opened: the second start ended with status $?"
end_game "$first" || fail "opened: the copy did not end cleanly"
[ -z "$(ls -A "$runtime")" ] || fail "opened: left in the folder: $(ls -A "$runtime")"
echo "ok: a runtime folder opened to others under the game: lock and socket move to $cache"

# Nowhere private at all: the game still starts and says so in one line.
touch "$E2E_DIR/no-home"
start_env "$E2E_DIR/alone.log" -u XDG_RUNTIME_DIR "TMPDIR=$tmp" "HOME=$E2E_DIR/no-home"
wait_until 10000 has_window "$GAME_PID" || fail "no window without a private directory"
[ "$(grep -c '^brikka: ' "$E2E_DIR/alone.log")" = 1 ] ||
    fail "expected one line about the lock: $(cat "$E2E_DIR/alone.log")"
end_game "$GAME_PID" || fail "the unguarded copy did not end cleanly"
[ -z "$(ls -A "$E2E_DIR/cwd")" ] || fail "files in the current directory: $(ls -A "$E2E_DIR/cwd")"
echo "ok: without a private directory: $(grep '^brikka: ' "$E2E_DIR/alone.log")"
