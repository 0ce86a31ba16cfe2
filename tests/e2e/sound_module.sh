#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The sound server's module missing, broken, or a library that is not it: the game starts as
# usual, says once on stderr that it has no sound, plays silently and closes at once. The program
# runs from a copy of the executable with its cue files and the bad module beside it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/soundlib.sh"

make_bad() {  # kind path
    case $1 in
        missing) ;;
        empty) : >"$2" ;;
        garbage) head -c 4096 /dev/urandom >"$2" ;;
        # A real library, but not the game's: it gives no output.
        other) cp "$(ldd "$BRIKKA" | awk '$1 ~ /^libxcb\.so/ {print $3}')" "$2" ;;
        directory) mkdir "$2" ;;
    esac
}

listen
for kind in missing empty garbage other directory; do
    dir="$E2E_DIR/$kind"
    mkdir "$dir"
    cp "$BRIKKA" "$dir/"
    for cue in $(cue_files); do
        cp "$(dirname "$BRIKKA")/$cue" "$dir/"
    done
    make_bad "$kind" "$dir/brikka-sound.so"
    kind_at=$(heard_at)
    BRIKKA="$dir/brikka" start_env "$E2E_DIR/$kind.log"
    wait_window 10000 || fail "$kind: no window: $(cat "$E2E_DIR/$kind.log")"
    click_start
    wait_brick 10000 || fail "$kind: no brick"
    for _ in 1 2 3; do
        wait_board_change 5000 || fail "$kind: play stands still"
    done
    level="$(band_peak "$kind_at" 20 10000)"
    above "$level" 0.01 && fail "$kind: not silent (peak $level)"
    said="$(grep -c '^brikka: no sound: ' "$E2E_DIR/$kind.log")"
    [ "$said" = 1 ] || fail "$kind: said $said times that there is no sound: $(cat "$E2E_DIR/$kind.log")"
    click_exit
    wait_exit "$GAME_PID" 5000 || fail "$kind: did not end after Exit"
    echo "ok: $kind: silent (peak $level): $(grep '^brikka: no sound: ' "$E2E_DIR/$kind.log")"
done
