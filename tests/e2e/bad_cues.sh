#!/usr/bin/env bash
# With every cue file bad in one way, the game starts as usual, plays silently and closes at
# once. The program runs from a copy of the executable with the bad files beside it.
source "$(dirname "$0")/lib.sh"

make_bad() {  # kind path
    case $1 in
        missing) ;;
        empty) : >"$2" ;;
        garbage) head -c 4096 /dev/urandom >"$2" ;;
        truncated) head -c 30 "$(dirname "$BRIKKA")/Brikka01.dat" >"$2" ;;
        directory) mkdir "$2" ;;
        fifo) mkfifo "$2" ;;
        unreadable) cp "$(dirname "$BRIKKA")/Brikka01.dat" "$2" && chmod 000 "$2" ;;
        huge) cp "$(dirname "$BRIKKA")/Brikka01.dat" "$2" && truncate -s 100M "$2" ;;
    esac
}

for kind in missing empty garbage truncated directory fifo unreadable huge; do
    dir="$E2E_DIR/$kind"
    mkdir "$dir"
    cp "$BRIKKA" "$dir/"
    for n in 01 02 03 04 05 06 07 08 09 10 11; do
        make_bad "$kind" "$dir/Brikka$n.dat"
    done
    record_start "$E2E_DIR/$kind.raw"
    started=$(now_ms)
    start_game "$dir/brikka"
    wait_window 5000 || fail "$kind: no window within 5 s"
    shown=$(($(now_ms) - started))
    sleep 0.3
    click_start
    sleep 2  # beyond the sink's latency
    record_stop
    level="$(rms "$E2E_DIR/$kind.raw")"
    if [ "$kind" = unreadable ] && [ "$(id -u)" = 0 ]; then
        : # root reads the file anyway, so it is a valid cue
    else
        above "$level" 0.002 && fail "$kind: not silent (RMS $level)"
    fi
    stop_started=$(now_ms)
    click_exit
    wait_exit "$GAME_PID" 3000 || fail "$kind: did not end after Exit"
    echo "ok: $kind: window after $shown ms, RMS $level, ended after $(($(now_ms) - stop_started)) ms"
done
