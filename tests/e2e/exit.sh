#!/usr/bin/env bash
# "Exit" waits for the goodbye cue, and ends at once when that cue is missing; closing from the
# title bar (Alt+F4 in openbox) takes the same way.
source "$(dirname "$0")/lib.sh"

# exit_ms executable how: how long the program takes to end after the close.
exit_ms() {
    start_game "$1"
    wait_window 10000 || fail "no window"
    sleep 1.2
    click_start
    sleep 0.3
    local started
    started=$(now_ms)
    if [ "$2" = button ]; then
        click_exit
    else
        xdotool windowactivate --sync "$WINDOW" key --delay 0 alt+F4
    fi
    wait_exit "$GAME_PID" 5000 || fail "the program did not end ($2)"
    echo $(($(now_ms) - started))
}

goodbye_ms="$(sox "$(dirname "$BRIKKA")/Brikka10.dat" -n stat 2>&1 | awk '/Length/ {print int($3 * 1000)}')"
with_cue="$(exit_ms "$BRIKKA" button)"
[ "$with_cue" -ge $((goodbye_ms - 100)) ] ||
    fail "Exit ended after $with_cue ms, before the $goodbye_ms ms goodbye cue"
from_title_bar="$(exit_ms "$BRIKKA" titlebar)"
[ "$from_title_bar" -ge $((goodbye_ms - 100)) ] ||
    fail "closing from the title bar ended after $from_title_bar ms, before the goodbye cue"

mkdir "$E2E_DIR/nocue"
cp "$BRIKKA" "$(dirname "$BRIKKA")"/Brikka0?.dat "$(dirname "$BRIKKA")/Brikka11.dat" "$E2E_DIR/nocue/"
without_cue="$(exit_ms "$E2E_DIR/nocue/brikka" button)"
[ "$without_cue" -lt "$goodbye_ms" ] ||
    fail "without the goodbye cue Exit still took $without_cue ms"
echo "ok: cue $goodbye_ms ms; Exit $with_cue ms, title bar $from_title_bar ms, without cue $without_cue ms"
