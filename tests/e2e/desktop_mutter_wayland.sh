#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game native on Wayland under mutter (43 on Debian 12, 48 on Debian 13; headless). What the
# window is told is read from the Wayland protocol as the game sees it (WAYLAND_DEBUG, which names
# objects as xdg_toplevel@30 up to libwayland 1.22 and as xdg_toplevel#30 from 1.23 on). The app id is the desktop entry's id. A
# second start that carries a launcher's token activates the first window, ten times of ten: the
# compositor configures it as activated and the X11 window the player used loses the focus. The
# launcher is an X11 one, as GNOME's own launching code is for every program started from an X11
# window: it announces the start with a startup id stamped with the server's time, and hands the
# program that id as its token (mutter grants activation only to such a token, or to one asked for
# during a key press or click in a Wayland window, which no test can make in a headless mutter).
# A second start without a token asks the compositor for attention and takes no focus. SIGTERM
# ends the game with status 0; when the compositor goes away the game ends and leaves neither
# lock nor socket.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../../scripts/desktops.sh"
trap 'e2e_cleanup; mutter_stop' EXIT
[ -x "${LAUNCHER:-}" ] || fail "LAUNCHER is not set"

mutter_start || fail "$DESKTOP_PROBLEM"
# XWayland serves the other window and the launcher; the game is asked for Wayland.
export DISPLAY="$MUTTER_DISPLAY" XAUTHORITY="$MUTTER_XAUTHORITY" WAYLAND_DISPLAY="$MUTTER_WAYLAND"
LOCK="$XDG_RUNTIME_DIR/brikka.lock"
WIRE="$E2E_DIR/wire.log"

# start_native: a copy on Wayland whose protocol goes to WIRE; pid in GAME_PID, toplevel in
# TOPLEVEL once its first frame is on the screen.
start_native() {
    : >"$WIRE"
    start_env "$WIRE" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1
    mapped() {
        TOPLEVEL="$(grep -o 'xdg_toplevel[@#][0-9]*' "$WIRE" | head -1)"
        [ -n "$TOPLEVEL" ] && grep -q "$TOPLEVEL\.configure(" "$WIRE" &&
            grep -q 'wl_surface[@#][0-9]*\.attach(wl_buffer[@#]' "$WIRE"
    }
    wait_until 20000 mapped
}
# since line pattern: true when the pattern is on the wire after that line.
since() { tail -n +"$(($1 + 1))" "$WIRE" | grep -q "$2"; }

start_native || fail "no window on Wayland"
first=$GAME_PID
grep -q "$TOPLEVEL\.set_app_id(\"$(app_id)\")" "$WIRE" || fail "the app id is not $(app_id)"
echo "ok: on Wayland with the app id $(app_id)"
other_window_start || fail "the other window did not show"

activated=0
for try in $(seq 1 10); do
    use_other_window || fail "try $try: the other window did not take the focus"
    from=$(wc -l <"$WIRE")
    token="$("$LAUNCHER")" || fail "the launcher got no startup id"
    second_start QT_QPA_PLATFORM=wayland "DESKTOP_STARTUP_ID=$token" "XDG_ACTIVATION_TOKEN=$token" ||
        fail "try $try: the second copy did not end with status 0"
    now_active() {
        since "$from" "$TOPLEVEL\.configure([0-9]*, [0-9]*, array\[4\])" &&
            [ "$(active_window)" != "$OTHER" ]
    }
    wait_until 5000 now_active && activated=$((activated + 1))
done
echo "activated with a launcher's token: $activated of 10"
[ "$activated" = 10 ] || fail "the first window was activated only $activated times of 10"

use_other_window || fail "the other window did not take the focus"
from=$(wc -l <"$WIRE")
second_start QT_QPA_PLATFORM=wayland || fail "the second copy did not end with status 0"
asked() { since "$from" 'xdg_activation_v1[@#][0-9]*\.activate("'; }
wait_until 5000 asked || fail "without a token the window did not ask the compositor"
in_front "$OTHER" || fail "without a token the window took the focus from the other one"
echo "ok: without a token the window asks for attention and leaves the focus where it is"

end_game "$first" || fail "SIGTERM: the game did not end with status 0"
[ -e "$LOCK" ] && fail "SIGTERM left the lock"
[ -e "$SOCKET" ] && fail "SIGTERM left the socket"
echo "ok: SIGTERM ends the game with status 0"

start_native || fail "no window on Wayland after SIGTERM"
last=$GAME_PID
wait_until 5000 test -S "$SOCKET" || fail "the game does not listen"
mutter_stop
wait_until 10000 ended "$last" || fail "the game runs on without its compositor"
[ -e "$LOCK" ] && fail "the lock is left behind"
[ -e "$SOCKET" ] && fail "the socket is left behind"
echo "ok: without its compositor the game ends and leaves neither lock nor socket"
