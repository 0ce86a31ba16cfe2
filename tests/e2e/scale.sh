#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window is whole and usable at any sensible scale factor, fractional ones and those below 1
# included; a factor that makes no sense counts as 1. Whole: its size, the playfield, the Exit
# button and the gradient in its far corner are where the layout puts them. Usable: "Start Level
# 1" brings a brick and "Exit" ends the game. Any other scale setting (Qt's variables alone and
# together, the desktop's font resolution Xft.dpi, the screen's own resolution), and a factor too
# large for the screen, gives a window that fits the screen and works.
source "$(dirname "$0")/lib.sh"

# pixel png x y: the colour there as RRGGBB.
pixel() {
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | awk 'NR == 2 {print substr($3, 2, 6)}'
}
# at pixels scale: the pixel of a place of the window at scale 1, at the given scale.
at() { awk -v p="$1" -v s="$2" 'BEGIN { printf "%d", p * s }'; }

# The places the checks look at, at scale 1, from the game's layout.
read -r _ client_width client_height <<<"$(grep '^window ' <<<"$PLACES")"
read -r play_left play_top play_width play_height _ <<<"$(place playfield)"
read -r exit_left exit_top exit_width exit_height _ <<<"$(place exitButton)"

# a brick in the playfield: a colour other than its yellow inside it, clear of its border.
brick_shown() {
    screenshot "$E2E_DIR/play.png" 2>/dev/null || return 1
    local x y w h
    x=$(at $((play_left + 2)) "$scale") y=$(at $((play_top + 2)) "$scale")
    w=$(at $((play_width - 4)) "$scale") h=$(at $((play_height - 4)) "$scale")
    convert "$E2E_DIR/play.png" -crop "${w}x${h}+$x+$y" -depth 8 txt:- |
        awk 'NR > 1 && $3 != "#FFFF00" {found = 1} END {exit !found}'
}

# whole: true when the playfield, the Exit button and the far corner's gradient show at the scale;
# otherwise PROBLEM says what is missing.
whole() {
    screenshot "$E2E_DIR/shot.png" 2>/dev/null || return 1
    local playfield exit_button corner
    playfield=$(pixel "$E2E_DIR/shot.png" "$(at $((play_left + play_width / 2)) "$scale")" \
        "$(at $((play_top + play_height / 2)) "$scale")")
    PROBLEM="the playfield's middle is $playfield"
    [ "$playfield" = FFFF00 ] || return 1
    exit_button=$(pixel "$E2E_DIR/shot.png" "$(at $((exit_left + 8)) "$scale")" \
        "$(at $((exit_top + exit_height / 2)) "$scale")")
    PROBLEM="no Exit button where it belongs ($exit_button)"
    [ $((16#${exit_button:0:2})) -gt 150 ] && [ $((16#${exit_button:2:2})) -gt 150 ] || return 1
    corner=$(pixel "$E2E_DIR/shot.png" "$(at $((client_width - 3)) "$scale")" \
        "$(at $((client_height - 3)) "$scale")")
    PROBLEM="the far corner shows $corner, not the blue gradient"
    [ "${corner:0:4}" = 0000 ] && [ $((16#${corner:4:2})) -gt 60 ]
}

# click_at name: clicks the middle of a control at the scale.
click_at() {
    local left top width height
    read -r left top width height _ <<<"$(place "$1")"
    xdotool mousemove --window "$WINDOW" "$(at $((left + width / 2)) "$scale")" \
        "$(at $((top + height / 2)) "$scale")" click 1
}

# factor given | factor shown
for entry in 0.5:0.5 0.75:0.75 1.25:1.25 1.5:1.5 2:2 0:1 -1:1 garbage:1 nan:1 1e9:1; do
    factor=${entry%%:*} scale=${entry#*:}
    start_env "$E2E_DIR/scale.log" "QT_SCALE_FACTOR=$factor"
    wait_until 10000 has_window "$GAME_PID" || fail "$factor: no window"
    read -r width height < <(xwininfo -id "$WINDOW" | awk '/Width:/ {w = $2} /Height:/ {print w, $2}')
    want_w=$(at "$client_width" "$scale") want_h=$(at "$client_height" "$scale")
    [ $((width - want_w)) -ge -2 ] && [ $((width - want_w)) -le 2 ] &&
        [ $((height - want_h)) -ge -2 ] && [ $((height - want_h)) -le 2 ] ||
        fail "$factor: the window is ${width}x$height, not about ${want_w}x$want_h"

    # The first picture may still be on its way to the screen.
    wait_until 10000 whole || fail "$factor: $PROBLEM"

    click_at startLevelButton
    wait_until 10000 brick_shown || fail "$factor: Start Level 1 brought no brick"
    click_at exitButton
    wait_until 10000 ended "$GAME_PID" || fail "$factor: Exit did not end the game"
    echo "ok: QT_SCALE_FACTOR=$factor: ${width}x$height, whole, a brick after Start, Exit ends it"
done

# peak_memory pid: the most memory the process has had, in kB.
peak_memory() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

# desktop_resolution setting: the X server's resolution as the setting's words Xft.dpi=N (the
# desktop's font resolution, an X resource) and screen_mm=WxH (the screen's size in millimetres,
# its own resolution) say, or as the server starts without them.
desktop_resolution() {
    local word xft="" mm=""
    for word in $1; do
        case $word in
        Xft.dpi=*) xft=${word#Xft.dpi=} ;;
        screen_mm=*) mm=${word#screen_mm=} ;;
        esac
    done
    if [ -n "$xft" ]; then
        xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$xft")"
    else
        xprop -root -remove RESOURCE_MANAGER
    fi
    xrandr --fbmm "${mm:-$original_mm}" >/dev/null 2>&1
}

# Every other way to scale the window, alone and together, and factors too large for the screen:
# the window fits on the screen with room for its title bar, Start brings a brick and Exit ends
# the game; no start takes much more memory than a start at scale 1.
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
original_mm="$(xdpyinfo | sed -n 's/.*dimensions:.*(\([0-9]*\)x\([0-9]*\) millimeters).*/\1x\2/p')"
trap 'desktop_resolution ""; e2e_cleanup' EXIT
start_env "$E2E_DIR/scale.log"
wait_until 10000 has_window "$GAME_PID" || fail "no window at scale 1"
normal_memory=$(peak_memory "$GAME_PID")
end_game "$GAME_PID" || fail "SIGTERM did not end the game at scale 1"
for setting in QT_SCALE_FACTOR=3 QT_SCALE_FACTOR=5 QT_SCREEN_SCALE_FACTORS=0.3 \
    QT_SCREEN_SCALE_FACTORS=3 "QT_SCREEN_SCALE_FACTORS=screen=0.5" QT_SCREEN_SCALE_FACTORS=garbage \
    QT_FONT_DPI=30 QT_FONT_DPI=960 QT_FONT_DPI=garbage \
    "QT_SCALE_FACTOR=5 QT_SCREEN_SCALE_FACTORS=5" "QT_SCALE_FACTOR=4.9 QT_SCREEN_SCALE_FACTORS=4.9" \
    "QT_SCALE_FACTOR=5 QT_FONT_DPI=480" Xft.dpi=30 Xft.dpi=192 Xft.dpi=2000 Xft.dpi=10000 \
    Xft.dpi=20000 Xft.dpi=50000 "Xft.dpi=480 QT_SCALE_FACTOR=5" "Xft.dpi=2000 QT_FONT_DPI=144" \
    "QT_USE_PHYSICAL_DPI=1 screen_mm=50x40" "QT_USE_PHYSICAL_DPI=1 screen_mm=170x136 QT_SCALE_FACTOR=5"; do
    desktop_resolution "$setting"
    variables=()
    for word in $setting; do [[ "$word" == QT_* ]] && variables+=("$word"); done
    start_env "$E2E_DIR/scale.log" "${variables[@]}"
    wait_until 10000 has_window "$GAME_PID" || fail "$setting: no window"
    memory=$(peak_memory "$GAME_PID")
    [ "$memory" -le $((normal_memory * 3 / 2)) ] ||
        fail "$setting: the game took $memory kB, against $normal_memory kB at scale 1"
    eval "$(xdotool getwindowgeometry --shell "$WINDOW" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    [ "$X" -ge 0 ] && [ $((Y - 10)) -ge 0 ] && [ $((X + WIDTH)) -le "$screen_w" ] &&
        [ $((Y + HEIGHT)) -le "$screen_h" ] ||
        fail "$setting: the window does not fit the screen: ${WIDTH}x$HEIGHT at $X,$Y"
    # The scale shown, from the width the window has.
    scale=$(awk -v w="$WIDTH" -v c="$client_width" 'BEGIN { printf "%.4f", w / c }')
    click_at startLevelButton
    wait_until 10000 brick_shown || fail "$setting: Start Level 1 brought no brick"
    click_at exitButton
    wait_until 10000 ended "$GAME_PID" || fail "$setting: Exit did not end the game"
    echo "ok: $setting: ${WIDTH}x$HEIGHT on the ${screen_w}x$screen_h screen, Start and Exit work"
done
