#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# KDE's window manager on X11 (KWin 5.27 on Debian 12, 6.3 on Debian 13): after the player clicked and typed in another window,
# a second start brings the first window to the front, ten times of ten; Exit ends with status 0.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../../scripts/desktops.sh"
trap 'e2e_cleanup; kwin_stop' EXIT

kwin_start || fail "$DESKTOP_PROBLEM"
export DISPLAY="$KWIN_DISPLAY"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

start_game
first=$GAME_PID
wait_until 20000 has_window "$first" || fail "no window"
game="$(x11_id "$WINDOW")"
other_window_start || fail "the other window did not show"

restored_ten_times "$game"

click_exit
wait_until 10000 ended "$first" || fail "Exit did not end the game"
wait "$first"
status=$?
[ "$status" = 0 ] || fail "Exit ended the game with status $status"
echo "ok: Exit ends the game with status 0"
