#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# "Exit" waits for the goodbye cue, which is heard whole, and ends at once when that cue is
# missing; closing from the title bar (Alt+F4 in openbox) takes the same way. A goodbye file hours
# long holds the program only a few seconds.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/soundlib.sh"

# close_game executable how: starts a level, closes the window; EXIT_MS is how long the program
# took to end after the close.
close_game() {
    start_game "$1"
    wait_window 10000 || fail "no window"
    click_start
    wait_brick 10000 || fail "no brick"
    local started
    EXIT_AT=$(heard_at)
    started=$(now_ms)
    if [ "$2" = button ]; then
        click_exit
    else
        xdotool windowactivate --sync "$WINDOW" key --delay 0 alt+F4
    fi
    wait_exit "$GAME_PID" 5000 || fail "the program did not end ($2)"
    EXIT_MS=$(($(now_ms) - started))
}

listen
goodbye_ms="$(sox "$(dirname "$BRIKKA")/$(cue_file Goodbye)" -n stat 2>&1 | awk '/Length/ {print int($3 * 1000)}')"
# goodbye_whole how: the goodbye cue of the last close_game was heard from its start to its end.
goodbye_whole() {
    local goodbye
    wait_recorded "$EXIT_AT" $((goodbye_ms + 1500)) 10000 || fail "the recording stands still"
    goodbye="$(heard_since "$EXIT_AT" 10 | head -1)"
    [ -n "$goodbye" ] || fail "$1: no goodbye cue heard"
    above "$(field "$goodbye" lost_start)" 3 && fail "$1: the goodbye cue lost its start ($goodbye)"
    above "$(field "$goodbye" lost_end)" 10 && fail "$1: the goodbye cue lost its end ($goodbye)"
    return 0
}

close_game "$BRIKKA" button
with_cue=$EXIT_MS
goodbye_whole Exit
[ "$with_cue" -ge $((goodbye_ms - 100)) ] ||
    fail "Exit ended after $with_cue ms, before the $goodbye_ms ms goodbye cue"
close_game "$BRIKKA" titlebar
from_title_bar=$EXIT_MS
goodbye_whole "the title bar"
[ "$from_title_bar" -ge $((goodbye_ms - 100)) ] ||
    fail "closing from the title bar ended after $from_title_bar ms, before the goodbye cue"

mkdir "$E2E_DIR/nocue"
cp "$BRIKKA" "$SOUND_MODULE" "$E2E_DIR/nocue/"
for cue in $(cue_files); do
    [ "$cue" = "$(cue_file Goodbye)" ] || cp "$(dirname "$BRIKKA")/$cue" "$E2E_DIR/nocue/"
done
close_game "$E2E_DIR/nocue/brikka" button
without_cue=$EXIT_MS
[ "$without_cue" -lt "$goodbye_ms" ] ||
    fail "without the goodbye cue Exit still took $without_cue ms"

# Two hours of a 300 Hz hum as the goodbye cue (8 bits at 1000 Hz: 7.2 MB).
mkdir "$E2E_DIR/long"
cp "$BRIKKA" "$SOUND_MODULE" "$(dirname "$BRIKKA")"/Brikka??.dat "$E2E_DIR/long/"
sox -n -r 1000 -b 8 -e unsigned -c 1 -t wav "$E2E_DIR/long/$(cue_file Goodbye)" synth 7200 sine 300 vol 0.5 ||
    fail "could not make the long goodbye file"
long_at=$(heard_at)
close_game "$E2E_DIR/long/brikka" button
long_cue=$EXIT_MS
[ "$long_cue" -le 4000 ] || fail "with a goodbye file two hours long Exit took $long_cue ms"
wait_heard "$long_at" 250 350 0.1 5000 || fail "the long goodbye cue was not heard"
echo "ok: cue $goodbye_ms ms; Exit $with_cue ms, title bar $from_title_bar ms, without cue" \
    "$without_cue ms, with a two-hour cue $long_cue ms"
