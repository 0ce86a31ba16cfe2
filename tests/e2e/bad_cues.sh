#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# With every cue file bad in one way, or the sound server's module bad in one way, the game starts
# as usual, plays silently and closes at once; a bad module is named once on stderr. The program
# runs from a copy of the executable with the bad files beside it.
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
        # A real library, but not the game's sound module.
        library) cp "$(ldd "$BRIKKA" | awk '$1 ~ /^libxcb\.so/ {print $3}')" "$2" ;;
    esac
}

# play_silently name folder: the copy of the game in the folder shows its window, plays a few fall
# steps without a sound (unless told that it may sound) and ends on Exit. Its stderr is in
# folder/stderr.
play_silently() {
    local name=$1 folder=$2 from started shown level stop_started
    from=$(heard_at)
    started=$(now_ms)
    BRIKKA="$folder/brikka" start_env "$folder/stderr"
    wait_window 10000 || fail "$name: no window: $(cat "$folder/stderr")"
    shown=$(($(now_ms) - started))
    click_start
    wait_brick 10000 || fail "$name: no brick"
    # A few fall steps, each of which would play the fall-step cue.
    for _ in 1 2 3; do
        wait_board_change 5000 || fail "$name: play stands still"
    done
    level="$(band_peak "$from" 20 10000)"
    [ -z "${MAY_SOUND:-}" ] && above "$level" 0.01 && fail "$name: not silent (peak $level)"
    stop_started=$(now_ms)
    click_exit
    wait_exit "$GAME_PID" 5000 || fail "$name: did not end after Exit"
    echo "ok: $name: window after $shown ms, peak $level, ended after $(($(now_ms) - stop_started)) ms"
}

listen
for kind in missing empty garbage truncated directory fifo unreadable huge; do
    dir="$E2E_DIR/$kind"
    mkdir "$dir"
    cp "$BRIKKA" "$SOUND_MODULE" "$dir/"
    for cue in $(cue_files); do
        make_bad "$kind" "$dir/$cue"
    done
    # Root reads an unreadable file anyway, so it is a valid cue.
    MAY_SOUND=$([ "$kind" = unreadable ] && [ "$(id -u)" = 0 ] && echo 1) play_silently "$kind" "$dir"
done

for kind in missing empty garbage directory library; do
    dir="$E2E_DIR/module-$kind"
    mkdir "$dir"
    cp "$BRIKKA" "$dir/"
    for cue in $(cue_files); do
        cp "$(dirname "$BRIKKA")/$cue" "$dir/"
    done
    make_bad "$kind" "$dir/$(basename "$SOUND_MODULE")"
    play_silently "sound module $kind" "$dir"
    said="$(grep -c '^brikka: no sound: ' "$dir/stderr")"
    [ "$said" = 1 ] || fail "sound module $kind: said $said times that there is no sound: $(cat "$dir/stderr")"
    echo "   $(grep '^brikka: no sound: ' "$dir/stderr")"
done
