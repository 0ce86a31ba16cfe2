#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A window moved mostly off the screen comes back into view with the next start, its title bar
# within reach; a window that starts where its fixed place would put it partly off the screen
# (a scale that makes it large) starts where it is whole.
source "$(dirname "$0")/lib.sh"

read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
# in_view: the window and its frame lie on the screen, so its title bar can be reached.
in_view() {
    local x y w h
    eval "$(xdotool getwindowgeometry --shell "$WINDOW" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    x=$X y=$Y w=$WIDTH h=$HEIGHT
    # The title bar lies above the client area: 10 pixels of it at least are on the screen.
    [ "$x" -ge 0 ] && [ $((y - 10)) -ge 0 ] && [ $((x + w)) -le "$screen_w" ] &&
        [ $((y + h)) -le "$screen_h" ]
}

start_game
first=$GAME_PID
wait_until 10000 has_window "$first" || fail "no window"
wait_until 5000 in_view || fail "the window does not start in view"
xdotool windowmove "$WINDOW" $((screen_w - 40)) $((screen_h - 30))
off() { ! in_view; }
wait_until 5000 off || fail "the window could not be moved off the screen"
start_game
wait_until 5000 ended "$GAME_PID" || fail "a second copy runs"
wait_until 5000 in_view || fail "the window stays off the screen: $(xdotool getwindowgeometry "$WINDOW")"
end_game "$first" || fail "the copy did not end cleanly"
echo "ok: moved off the screen, back in view after the next start"
