#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cue files swapped for FIFOs while the game starts, or after: nothing waits for them. Every start
# shows its window and ends on Exit; a cue read before the swap is still heard.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/soundlib.sh"

dir="$E2E_DIR/game"
mkdir "$dir"
cp "$BRIKKA" "$SOUND_MODULE" "$dir/"
cues=("$(dirname "$BRIKKA")"/Brikka??.dat)

# to_fifos: every cue file of the copy becomes a FIFO, one after the other.
to_fifos() {
    local cue
    for cue in "${cues[@]}"; do
        rm -f "$dir/$(basename "$cue")"
        mkfifo "$dir/$(basename "$cue")"
    done
}

listen
for run in 1 2 3 4 5; do
    rm -f "$dir"/Brikka??.dat
    cp "${cues[@]}" "$dir/"
    start_game "$dir/brikka"
    # Early in the start, then later, so that some files are swapped between a check and a read.
    sleep "0.0$((run * 2))"
    to_fifos
    wait_window 10000 || fail "run $run: no window"
    click_start
    wait_brick 5000 || fail "run $run: no brick"
    click_exit
    wait_exit "$GAME_PID" 5000 || fail "run $run: the program did not end after Exit"
done

# Swapped once the window shows: the goodbye cue was read at start and still sounds.
rm -f "$dir"/Brikka??.dat
cp "${cues[@]}" "$dir/"
start_game "$dir/brikka"
wait_window 10000 || fail "no window"
to_fifos
exit_at=$(heard_at)
click_exit
wait_exit "$GAME_PID" 5000 || fail "the program did not end after Exit"
wait_heard "$exit_at" "${GOODBYE_BAND[@]}" 0.05 5000 || fail "no goodbye cue after the swap"
echo "ok: 5 starts with the cue files swapped for FIFOs; the goodbye cue read at start sounds"
