#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Lock and socket lie only in a directory of the user's alone: XDG_RUNTIME_DIR when it is one,
# else brikka-<uid> in the temporary directory. Where neither can be had the game still starts and
# says so in one line. Nothing ever goes into the current directory or a shared place.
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

# Somebody else made the fallback first and put a lock of their own there.
rm -rf "$own"
mkdir -m 777 "$own"
echo "planted" >"$own/brikka.lock"
[ "$(id -u)" = 0 ] && chown -R 65534 "$own"
start_env "$E2E_DIR/alone.log" -u XDG_RUNTIME_DIR "TMPDIR=$tmp"
wait_until 10000 has_window "$GAME_PID" || fail "no window without a private directory"
[ "$(grep -c '^brikka: ' "$E2E_DIR/alone.log")" = 1 ] ||
    fail "expected one line about the lock: $(cat "$E2E_DIR/alone.log")"
[ "$(cat "$own/brikka.lock")" = planted ] || fail "the other user's lock was touched"
[ "$(ls -A "$own")" = brikka.lock ] || fail "something was put into the other user's directory"
end_game "$GAME_PID" || fail "the unguarded copy did not end cleanly"
[ -z "$(ls -A "$E2E_DIR/cwd")" ] || fail "files in the current directory: $(ls -A "$E2E_DIR/cwd")"
echo "ok: without a private directory: $(grep '^brikka: ' "$E2E_DIR/alone.log")"
