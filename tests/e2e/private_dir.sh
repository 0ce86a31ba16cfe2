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

# Somebody else made the fallback first (a folder with a lock of their own, a folder of links, a
# link, a FIFO, a file); or the temporary folder lets others swap the fallback: the user's own
# cache holds lock and socket, one copy runs, and nothing of the other user's is touched.
export HOME="$E2E_DIR/home"
mkdir -m 700 "$HOME"
cache="$HOME/.cache/brikka-$(hostname | tr -c 'A-Za-z0-9.\n-' '_' | cut -c1-64)"
open_tmp="$E2E_DIR/open-tmp"
mkdir -m 777 "$open_tmp"
mkdir -m 700 "$E2E_DIR/elsewhere"
for planted in folder links link fifo file open; do
    rm -rf "$own"
    temp=$tmp
    case $planted in
    folder) mkdir -m 777 "$own" && echo planted >"$own/brikka.lock" ;;
    links) mkdir -m 777 "$own" && ln -s "$E2E_DIR/elsewhere/lock" "$own/brikka.lock" &&
        ln -s "$E2E_DIR/elsewhere/socket" "$own/brikka.socket" ;;
    link) ln -s "$E2E_DIR/elsewhere" "$own" ;;
    fifo) mkfifo "$own" ;;
    file) echo planted >"$own" ;;
    open) temp=$open_tmp ;;
    esac
    [ "$(id -u)" = 0 ] && [ -e "$own" ] && chown -h -R 65534 "$own"
    before="$(ls -lR "$own" "$E2E_DIR/elsewhere" 2>/dev/null)"
    start_env "$E2E_DIR/cache.log" -u XDG_RUNTIME_DIR "TMPDIR=$temp"
    first=$GAME_PID
    wait_until 10000 has_window "$first" || fail "$planted: no window"
    wait_until 5000 test -S "$cache/brikka.socket" || fail "$planted: no socket in $cache"
    [ "$(stat -c '%a %u' "$cache")" = "700 $(id -u)" ] || fail "$planted: $cache is not private"
    start_env "$E2E_DIR/cache-second.log" -u XDG_RUNTIME_DIR "TMPDIR=$temp"
    wait_until 5000 ended "$GAME_PID" || fail "$planted: a second copy runs"
    wait "$GAME_PID" || fail "$planted: the second start ended with status $?"
    grep -q "^brikka:" "$E2E_DIR/cache.log" && fail "$planted: $(cat "$E2E_DIR/cache.log")"
    end_game "$first" || fail "$planted: the copy did not end cleanly"
    [ "$(ls -lR "$own" "$E2E_DIR/elsewhere" 2>/dev/null)" = "$before" ] ||
        fail "$planted: what the other user put there was touched"
    echo "ok: fallback taken ($planted): lock and socket in $cache, one copy"
done
[ -z "$(ls -A "$open_tmp")" ] || fail "something was put into a folder open to all"
rm -rf "$own"

# The runtime folder stops being private under a running copy: neither copy trusts it any more,
# and a second start still finds the first.
for try in 1 2 3 4; do
    runtime="$E2E_DIR/runtime-opened-$try"
    mkdir -m 700 "$runtime"
    start_env "$E2E_DIR/opened.log" "XDG_RUNTIME_DIR=$runtime" "TMPDIR=$tmp"
    first=$GAME_PID
    wait_until 10000 has_window "$first" || fail "opened $try: no window"
    wait_until 5000 test -S "$runtime/brikka.socket" || fail "opened $try: no socket in $runtime"
    chmod 755 "$runtime"
    moved() { [ -S "$own/brikka.socket" ] && [ ! -e "$runtime/brikka.socket" ]; }
    wait_until 5000 moved || fail "opened $try: lock and socket stayed in a folder others read"
    start_env "$E2E_DIR/opened-second.log" "XDG_RUNTIME_DIR=$runtime" "TMPDIR=$tmp"
    wait_until 5000 ended "$GAME_PID" || fail "opened $try: a second copy runs"
    wait "$GAME_PID" || fail "opened $try: the second start ended with status $?"
    end_game "$first" || fail "opened $try: the copy did not end cleanly"
    [ -z "$(ls -A "$runtime")" ] || fail "opened $try: left in the folder: $(ls -A "$runtime")"
done
echo "ok: a runtime folder opened to others under the game: lock and socket move to $own, 4 of 4"

# Nowhere private at all: the copies find each other by the game's name among the system's
# abstract sockets, and say so in one line; a second start brings the first forward.
touch "$E2E_DIR/no-home"
alone=(-u XDG_RUNTIME_DIR "TMPDIR=$open_tmp" "HOME=$E2E_DIR/no-home")
start_env "$E2E_DIR/alone.log" "${alone[@]}"
first=$GAME_PID
wait_until 10000 has_window "$first" || fail "no window without a private directory"
[ "$(grep -c '^brikka: ' "$E2E_DIR/alone.log")" = 1 ] ||
    fail "expected one line about the lock: $(cat "$E2E_DIR/alone.log")"
grep -q "find each other by its name @brikka-$(id -u)\$" "$E2E_DIR/alone.log" ||
    fail "nowhere private: $(cat "$E2E_DIR/alone.log")"
xdotool windowminimize "$WINDOW"
shown() { [ "$(map_state "$WINDOW")" = IsViewable ]; }
wait_until 5000 eval '! shown' || fail "nowhere private: the window did not minimize"
start_env "$E2E_DIR/alone-second.log" "${alone[@]}"
wait_until 5000 ended "$GAME_PID" || fail "nowhere private: a second copy runs"
wait "$GAME_PID" || fail "nowhere private: the second start ended with status $?"
wait_until 5000 shown || fail "nowhere private: the first window did not come back"
end_game "$first" || fail "the copy without a private directory did not end cleanly"
[ -z "$(ls -A "$E2E_DIR/cwd")" ] || fail "files in the current directory: $(ls -A "$E2E_DIR/cwd")"
echo "ok: without a private directory: $(grep '^brikka: ' "$E2E_DIR/alone.log")"

# ... unless another user's program has that name: then the game runs, unguarded, and says so.
if [ "$(id -u)" = 0 ]; then
    # A copy of the program where that user may run it.
    squat="$(mktemp -d /tmp/brikka-squat.XXXXXX)"
    chmod 755 "$squat"
    cp "${HUNGSERVER:?}" "$squat/listener"
    setpriv --reuid=65534 --regid=65534 --clear-groups "$squat/listener" "@brikka-0" &
    squatter=$!
    E2E_PIDS+=("$squatter")
    squatted() { grep -q "@brikka-0" /proc/net/unix; }
    wait_until 5000 squatted || fail "the other user's program did not take the name"
    start_env "$E2E_DIR/squatted.log" "${alone[@]}"
    wait_until 10000 has_window "$GAME_PID" || fail "name taken: no window"
    grep -q "another user's program has the game's name @brikka-0; a second copy of the game would not be noticed\$" \
        "$E2E_DIR/squatted.log" || fail "name taken: $(cat "$E2E_DIR/squatted.log")"
    end_game "$GAME_PID" || fail "name taken: the copy did not end cleanly"
    kill "$squatter"
    wait "$squatter" 2>/dev/null
    rm -rf "$squat"
    echo "ok: the game's name taken by another user: $(grep '^brikka: ' "$E2E_DIR/squatted.log")"
fi
