#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game native on Wayland under weston, whose output is the one window of an X display of its
# own, so that clicks reach the game. Qt 6.4's own title bar would offer to maximize the fixed-size window,
# and weston ends a program that does not take the maximized size: the game leaves the title bar
# to the desktop, and weston draws none. No click above the window, where that title bar was,
# ends or moves or resizes the game; Start brings a brick; Exit ends with status 0.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../../scripts/desktops.sh"
trap 'e2e_cleanup; weston_stop' EXIT

weston_start || fail "$DESKTOP_PROBLEM"
export WAYLAND_DISPLAY="$WESTON_WAYLAND" DISPLAY="$WESTON_X"
start_env "$E2E_DIR/game.log" -u DISPLAY
first=$GAME_PID

# place: the game's playfield (pure yellow) on weston's output, "width height x y" in PLACE.
place() {
    import -window root "$E2E_DIR/output.png" 2>/dev/null || return 1
    PLACE="$(convert "$E2E_DIR/output.png" -fill black +opaque '#FFFF00' -trim \
        -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+')"
    [ -n "$PLACE" ] && [ "${PLACE%% *}" -gt 100 ]
}
wait_until 20000 place || fail "the window did not show on weston"
read -r width height x y <<<"$PLACE"
first_place=$PLACE
# The window's client area begins 17 and 57 pixels up and left of the playfield's inside.
left=$((x - 17)) top=$((y - 57))
# click_at x y [click options]: a click of the left button at a place of weston's output.
click_at() { xdotool mousemove "$1" "$2" click "${@:3}" 1; }

# Where Qt's title bar had its maximize and minimize buttons and its middle, clicked and
# double-clicked.
for dx in 228 205 130; do
    click_at $((left + dx)) $((top - 12))
    click_at $((left + dx)) $((top - 12)) --repeat 2
done
settled() { place && [ "$PLACE" = "$first_place" ]; }
wait_until 5000 settled || fail "the window moved or changed: $PLACE, was $first_place"
ended "$first" && fail "a click above the window ended the game: $(cat "$E2E_DIR/game.log")"
echo "ok: clicks where a title bar would be leave the game in place at ${width}x$height"

click_at $((left + 212)) $((top + 64))
# A brick: less than all of the playfield's inside yellow (whose mean over red, green and blue is
# two thirds).
brick() {
    import -window root "$E2E_DIR/output.png" 2>/dev/null &&
        awk -v m="$(convert "$E2E_DIR/output.png" -crop "${width}x$height+$x+$y" -fill black \
            +opaque '#FFFF00' -format '%[fx:mean]' info:)" 'BEGIN { exit !(m < 0.66) }'
}
wait_until 15000 brick || fail "Start Level 1 brought no brick"
# Beside two busy cores a click on weston's output sometimes came late or not at all (once in
# twenty runs): Exit is clicked again while the game has not begun to close (its socket goes
# first), so a lost click is told from an Exit that does nothing.
exit_clicked() {
    click_at $((left + 212)) $((top + 264))
    wait_until 3000 test ! -e "$SOCKET"
}
wait_until 15000 exit_clicked || fail "Exit did not begin to close the game"
wait_until 10000 ended "$first" || fail "Exit did not end the game"
wait "$first"
status=$?
[ "$status" = 0 ] || fail "Exit ended the game with status $status: $(cat "$E2E_DIR/game.log")"
echo "ok: Start brings a brick, Exit ends the game with status 0"
