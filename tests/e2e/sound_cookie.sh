#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A sound configuration that blocks whoever reads it: the client library's cookie file is a FIFO
# nobody writes to (given by PULSE_COOKIE, or at ~/.config/pulse/cookie). The sound thread is
# stuck reading it for good; the window shows as usual, the level plays (silently), and Exit and
# SIGTERM end the program.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/soundlib.sh"

mkfifo "$E2E_DIR/cookie"
mkdir -p "$E2E_DIR/home/.config/pulse"
mkfifo "$E2E_DIR/home/.config/pulse/cookie"

report=()
for where in PULSE_COOKIE home; do
    for how in Exit TERM; do
        if [ "$where" = PULSE_COOKIE ]; then
            settings=(PULSE_COOKIE="$E2E_DIR/cookie")
        else
            settings=(HOME="$E2E_DIR/home" XDG_CONFIG_HOME="$E2E_DIR/home/.config")
        fi
        started=$(now_ms)
        start_env "$E2E_DIR/game.log" "${settings[@]}"
        wait_until 10000 has_window "$GAME_PID" || fail "$where: no window"
        shown=$(($(now_ms) - started))
        click_start
        wait_brick 10000 || fail "$where: no brick"
        wait_board_change 5000 || fail "$where: play stands still"
        started=$(now_ms)
        if [ "$how" = Exit ]; then
            click_exit
            wait_exit "$GAME_PID" 5000 || fail "$where: Exit did not end the program"
        else
            end_game "$GAME_PID"
            status=$?
            [ "$status" = 0 ] || fail "$where: SIGTERM ended the program with status $status"
        fi
        report+=("$where/$how: window after $shown ms, ended $(($(now_ms) - started)) ms after $how")
    done
done
printf 'ok: %s\n' "${report[@]}"
