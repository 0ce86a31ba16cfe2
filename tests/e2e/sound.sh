#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game makes itself heard: the welcome cue at start, after Down the high fast-fall cue on every
# step of the fast fall, started again each time (so it sounds for the whole fall, longer than the
# cue itself), the low fall steps of a level, then the goodbye cue at Exit.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/soundlib.sh"

start_welcomed

# Start Level 1 and Down 200 ms later, sent together: the game takes them in that order and that
# far apart in its own time however busy the machine is, so the first brick has fallen a row or
# two at most when it drops fast to the floor, about 17 rows at 7 ms a row (a normal fall step
# takes 170 ms). The fast-fall cue (30 ms) sounds all the way down, until the landing thud, only
# if each step starts it again.
cue_ms="$(sox "$(dirname "$BRIKKA")/$(cue_file FastFallStep)" -n stat 2>&1 |
    awk '/Length/ {print int($3 * 1000)}')"
read -r left top width height _ <<<"$(place startLevelButton)"
fast_at=$(heard_at)
xdotool mousemove --window "$WINDOW" $((left + width / 2)) $((top + height / 2)) \
    click 1 sleep 0.2 key --delay 0 Down
wait_heard "$fast_at" "${FAST_BAND[@]}" 0.05 10000 || fail "no fast-fall cue after Start and Down"
wait_heard "$fast_at" "${LANDING_BAND[@]}" 0.05 10000 || fail "no landing after the fast fall"
wait_recorded "$fast_at" 1500 10000
fast_ms=$(band_ms "$fast_at" "${FAST_BAND[@]}" 0.02)
fall_ms=$(($(band_onset "$fast_at" "${LANDING_BAND[@]}" 0.05) -
    $(band_onset "$fast_at" "${FAST_BAND[@]}" 0.05)))
[ "$fall_ms" -ge $((2 * cue_ms)) ] ||
    fail "the fast fall lasted $fall_ms ms from its first cue to the landing: not from the top"
[ "$fast_ms" -ge $((fall_ms * 3 / 4)) ] ||
    fail "the fast-fall cue ($cue_ms ms) sounded for $fast_ms ms of a fast fall of $fall_ms ms:" \
        "not started again on each step"

# Then the next brick falls at the level's pace, a low step each row.
level_at=$(heard_at)
wait_heard "$level_at" "${FALL_BAND[@]}" 0.03 10000 || fail "level 1 is silent"

exit_at=$(heard_at)
click_exit
wait_exit "$GAME_PID" 5000 || fail "the program did not end after Exit"
wait_heard "$exit_at" "${GOODBYE_BAND[@]}" 0.05 5000 || fail "no goodbye cue"
echo "ok: welcome, the fast-fall cue ($cue_ms ms) for $fast_ms ms of a fast fall of $fall_ms ms," \
    "fall steps, goodbye"
