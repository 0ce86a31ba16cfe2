#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# With every cue file bad in one way, the game starts as usual, plays silently and closes at
# once. The program runs from a copy of the executable with the bad files beside it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/soundlib.sh"

make_bad() {  # kind path
    case $1 in
        missing) ;;
        empty) : >"$2" ;;
        garbage) head -c 4096 /dev/urandom >"$2" ;;
        truncated) head -c 30 "$(dirname "$BRIKKA")/$(cue_file FallStep)" >"$2" ;;
        directory) mkdir "$2" ;;
        fifo) mkfifo "$2" ;;
        unreadable) cp "$(dirname "$BRIKKA")/$(cue_file FallStep)" "$2" && chmod 000 "$2" ;;
        huge) cp "$(dirname "$BRIKKA")/$(cue_file FallStep)" "$2" && truncate -s 100M "$2" ;;
    esac
}

listen
for kind in missing empty garbage truncated directory fifo unreadable huge; do
    dir="$E2E_DIR/$kind"
    mkdir "$dir"
    cp "$BRIKKA" "$SOUND_MODULE" "$dir/"
    for cue in $(cue_files); do
        make_bad "$kind" "$dir/$cue"
    done
    kind_at=$(heard_at)
    started=$(now_ms)
    start_game "$dir/brikka"
    wait_window 10000 || fail "$kind: no window"
    shown=$(($(now_ms) - started))
    click_start
    wait_brick 10000 || fail "$kind: no brick"
    # A few fall steps, each of which would play the fall-step cue.
    for _ in 1 2 3; do
        wait_board_change 5000 || fail "$kind: play stands still"
    done
    level="$(band_peak "$kind_at" 20 10000)"
    if [ "$kind" = unreadable ] && [ "$(id -u)" = 0 ]; then
        : # root reads the file anyway, so it is a valid cue
    else
        above "$level" 0.01 && fail "$kind: not silent (peak $level)"
    fi
    stop_started=$(now_ms)
    click_exit
    wait_exit "$GAME_PID" 5000 || fail "$kind: did not end after Exit"
    echo "ok: $kind: window after $shown ms, peak $level, ended after $(($(now_ms) - stop_started)) ms"
done
