#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# GNOME's window manager (mutter 43 on Debian 12, 48 on Debian 13; headless, with a monitor of
# 1024 x 768) and the game on XWayland, as these desktops run it: after the player clicked and
# typed in another window, a second start makes the game's window the active one and puts it on
# top, ten times of ten; a minimized window comes back; the window class is the desktop entry's
# id; Exit ends with status 0; a start from a launcher comes to the front; and when the desktop
# goes away, the game ends and leaves neither lock nor socket.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../../scripts/desktops.sh"
trap 'e2e_cleanup; mutter_stop' EXIT

mutter_start || fail "$DESKTOP_PROBLEM"
export DISPLAY="$MUTTER_DISPLAY" XAUTHORITY="$MUTTER_XAUTHORITY"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
LOCK="$XDG_RUNTIME_DIR/brikka.lock"

start_game
first=$GAME_PID
wait_until 20000 has_window "$first" || fail "no window"
game="$(x11_id "$WINDOW")"
class="$(xprop -id "$WINDOW" WM_CLASS)"
[ "$class" = "WM_CLASS(STRING) = \"$(app_id)\", \"$(app_id)\"" ] || fail "window class: $class"
other_window_start || fail "the other window did not show"

restored_ten_times "$game"

# Mutter keeps a minimized window of XWayland mapped and marks it hidden.
hidden() { xprop -id "$WINDOW" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_HIDDEN; }
minimized() { hidden || [ "$(map_state "$WINDOW")" = IsUnMapped ]; }
xdotool windowminimize "$WINDOW"
wait_until 5000 minimized || fail "the window did not minimize"
use_other_window || fail "the other window did not take the focus"
second_start || fail "the second copy did not end with status 0"
shown_in_front() { ! minimized && in_front "$game"; }
wait_until 5000 shown_in_front || fail "the minimized window did not come back to the front"
[ "$(game_windows | wc -l)" = 1 ] || fail "not exactly one game window"
echo "ok: a minimized window comes back to the front"

click_exit
wait_until 10000 ended "$first" || fail "Exit did not end the game"
wait "$first"
status=$?
[ "$status" = 0 ] || fail "Exit ended the game with status $status"
echo "ok: Exit ends the game with status 0"

# Started from a launcher while the player uses another window: the new window comes to the
# front, as the launcher's startup id allows.
use_other_window || fail "the other window did not take the focus"
start_env "$E2E_DIR/launched.log" "DESKTOP_STARTUP_ID=$("${LAUNCHER:?}")"
last=$GAME_PID
wait_until 20000 has_window "$last" || fail "no window after Exit"
launched="$(x11_id "$WINDOW")"
wait_until 5000 in_front "$launched" || fail "a start from the launcher stays behind the other window"
echo "ok: a start from a launcher comes to the front"

# The desktop goes away under a running game.
wait_until 5000 test -S "$SOCKET" || fail "the game does not listen"
mutter_stop
wait_until 10000 ended "$last" || fail "the game runs on without its desktop"
[ -e "$LOCK" ] && fail "the lock is left behind"
[ -e "$SOCKET" ] && fail "the socket is left behind"
echo "ok: without its desktop the game ends and leaves neither lock nor socket"
