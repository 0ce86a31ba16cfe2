#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game makes itself heard: the welcome cue at start, after Down the high fast-fall cue on every
# step of the fast fall, started again each time (so it sounds for the whole fall, longer than the
# cue itself), the low fall steps of a level, then the goodbye cue at Exit.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/soundlib.sh"

start_welcomed

# Down as soon as the first brick of Level 1 shows: it drops fast from the top to the floor, about
# 17 rows at 7 ms a row, whatever the test's own delays (a normal fall step takes 170 ms). The
# fast-fall cue (30 ms) sounds all the way down only if each step starts it again.
fast_at=$(heard_at)
click_start
wait_brick 10000 || fail "no brick after Start Level 1"
key Down
wait_heard "$fast_at" "${FAST_BAND[@]}" 0.05 10000 || fail "no fast-fall cue after Start and Down"
wait_recorded "$fast_at" 1500 10000
fast_ms=$(band_ms "$fast_at" "${FAST_BAND[@]}" 0.02)
# At least twice the cue's own length: the test's delays may cost a few rows of the fall.
cue_ms="$(sox "$(dirname "$BRIKKA")/$(cue_file FastFallStep)" -n stat 2>&1 |
    awk '/Length/ {print int($3 * 1000)}')"
[ "$fast_ms" -ge $((2 * cue_ms)) ] ||
    fail "the fast-fall cue ($cue_ms ms) sounded for $fast_ms ms of a fast fall from the top:" \
        "not started again on each step"

# Then the next brick falls at the level's pace, a low step each row.
level_at=$(heard_at)
wait_heard "$level_at" "${FALL_BAND[@]}" 0.03 10000 || fail "level 1 is silent"

exit_at=$(heard_at)
click_exit
wait_exit "$GAME_PID" 5000 || fail "the program did not end after Exit"
wait_heard "$exit_at" "${GOODBYE_BAND[@]}" 0.05 5000 || fail "no goodbye cue"
echo "ok: welcome, the fast-fall cue ($cue_ms ms) for $fast_ms ms of a fast fall from the top," \
    "fall steps, goodbye"
