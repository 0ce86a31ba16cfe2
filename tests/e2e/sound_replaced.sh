#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a player hears when cues follow each other: the first fall step of a level, after a quiet
# spell, is heard from its first millisecond without a click; in a burst of six moves and a turn
# within a few milliseconds the turn is heard, no move is heard once the turn has begun, and the
# moves do not queue up before it (the latest cue wins: at most one of them is heard whole).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/soundlib.sh"

start_welcomed
sleep 1

level_at=$(heard_at)
click_start
wait_brick 10000 || fail "no brick after Start Level 1"
wait_heard "$level_at" "${FALL_BAND[@]}" 0.03 10000 || fail "level 1 is silent"
wait_recorded "$level_at" 1000 10000 || fail "the recording stands still"
first="$(heard_since "$level_at" 1 | head -1)"
[ -n "$first" ] || fail "no fall step found in the recording of level 1"
lost=$(field "$first" lost_start)
step=$(field "$first" onset_step)
above "$lost" 3 && fail "the first fall step after a quiet spell lost its first $lost ms ($first)"
above "$step" 1.5 && fail "the first fall step after a quiet spell starts with a click: a step" \
    "$step times the file's own ($first)"

# Bursts while the brick is near the top: six moves (back and forth, so that each can move) and a
# turn. A brick that cannot turn there gives no turn cue; the next one may.
turns=0
for attempt in 1 2 3 4 5 6; do
    wait_board 10000 awk 'NR == 1 && $1 <= 6 { ok = 1 } END { exit !ok }' ||
        fail "no brick near the top"
    burst_at=$(heard_at)
    key Left Right Left Right Left Right Insert
    wait_recorded "$burst_at" 600 10000 || fail "the recording stands still"
    heard="$(heard_since "$burst_at" 3 6)"
    turn="$(echo "$heard" | awk '$2 == 3 { print; exit }')"
    if [ -n "$turn" ]; then
        turns=$((turns + 1))
        turn_ms=$(echo "$turn" | awk '{ print $1 }')
        # A move that starts once the turn has begun is an older cue heard after a newer one.
        late="$(echo "$heard" | awk -v t="$turn_ms" '$2 == 6 && $1 > t + 1 && $1 < t + 70')"
        [ -z "$late" ] || fail "attempt $attempt: a move heard after the turn began:"$'\n'"$heard"
        lost=$(field "$turn" lost_start)
        above "$lost" 3 && fail "attempt $attempt: the turn lost its first $lost ms ($turn)"
        whole="$(echo "$heard" | awk -v t="$turn_ms" '$2 == 6 && $1 < t { split($4, e, "="); if (e[2] <= 2) n++ } END { print n + 0 }')"
        [ "$whole" -le 1 ] ||
            fail "attempt $attempt: $whole moves heard whole before the turn: they queued"$'\n'"$heard"
    fi
    [ "$turns" -ge 2 ] && break
    # The next brick: drop this one.
    key Down
    wait_board_change 5000
done
[ "$turns" -ge 1 ] || fail "no turn cue heard in $attempt bursts"
echo "ok: first fall step whole (lost $lost ms, onset step $step); turn heard in $turns bursts," \
    "no move after it"
