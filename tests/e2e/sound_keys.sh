#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a player hears while playing with keys: the cue of every key (a move while the welcome cue
# sounds, moves and turns in play, a turn and a move right after a pause, a burst of moves and a
# turn) is heard, soon after its key, from its first sample, and cuts the cue before it without a
# click. The bounds are generous, for a loaded machine; bench/game_hearing.sh gives the figures.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/soundlib.sh"

# A recorder on the null sink for the whole test keeps it rendering in small blocks.
record_start "$E2E_DIR/settle.raw"
wait_until 5000 sink_settled || fail "the null sink still plays a second late"
lines="$(play_and_hear 3)" || fail "the game could not be played: $lines"
[ "$(grep -c . <<<"$lines")" -ge 10 ] || fail "too few keys were played:"$'\n'"$lines"
bad="$(awk '$3 != 1 || $4 > 150 || $5 > 5 || ($6 != "-" && $6 > 3)' <<<"$lines")"
[ -z "$bad" ] || fail "cues missing, late, cut short or clicking (case cue heard delay_ms" \
    "lost_ms cut_step):"$'\n'"$bad"$'\n'"all keys:"$'\n'"$lines"
echo "ok: every key's cue heard:"
echo "$lines"
