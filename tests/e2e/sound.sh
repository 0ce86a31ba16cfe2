#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game makes itself heard: the welcome cue at start, the low fall steps of a level, and
# after Down the high fast-fall cue on every step of the fast fall, started again each time (so
# it sounds for the whole fall, longer than the cue itself), then the goodbye cue at Exit.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/soundlib.sh"

start_welcomed

level_at=$(heard_at)
click_start
wait_brick 10000 || fail "no brick after Start Level 1"
wait_heard "$level_at" "${FALL_BAND[@]}" 0.03 10000 || fail "level 1 is silent"

# Down while the brick is high up; a brick that is already low gives too short a fall, so try
# again with the next one.
fast_ms=0
for attempt in 1 2 3 4 5; do
    wait_board 10000 awk 'NR == 1 && $1 <= 4 { ok = 1 } END { exit !ok }' ||
        fail "no brick near the top"
    fall_high=$(band_peak "$level_at" "${FAST_BAND[@]}")
    fast_at=$(heard_at)
    key Down
    level=$(awk -v f="$fall_high" 'BEGIN { print 2 * f + 0.02 }')
    if wait_heard "$fast_at" "${FAST_BAND[@]}" "$level" 5000; then
        # The whole fall in the recording before measuring how long the fast-fall cue sounded.
        wait_recorded "$fast_at" 1500 10000
        fast_ms=$(band_ms "$fast_at" "${FAST_BAND[@]}" 0.02)
        [ "$fast_ms" -ge 60 ] && break
    fi
done
[ "$fast_ms" -ge 60 ] ||
    fail "the fast-fall cue sounded for $fast_ms ms in the fast fall: not started again on each step"

exit_at=$(heard_at)
click_exit
wait_exit "$GAME_PID" 5000 || fail "the program did not end after Exit"
wait_heard "$exit_at" "${GOODBYE_BAND[@]}" 0.05 5000 || fail "no goodbye cue"
echo "ok: welcome, fall steps, the fast-fall cue for $fast_ms ms of a fast fall (attempt $attempt), goodbye"
