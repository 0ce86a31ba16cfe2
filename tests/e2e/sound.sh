#!/usr/bin/env bash
# A level makes itself heard: the fall steps of cue 01 are low, the fast fall after Down gives
# the high cue 02 (around 2400 Hz) on every step, of which only the first moments sound.
source "$(dirname "$0")/lib.sh"

start_game
wait_window 10000 || fail "no window"
sleep 3  # the welcome cue is over, also at the sink
record_start "$E2E_DIR/fall.raw"
click_start
sleep 2.5
record_stop
fall_rms="$(rms "$E2E_DIR/fall.raw")"
fall_high="$(peak "$E2E_DIR/fall.raw" sinc 2200-2600)"
above "$fall_rms" 0.005 || fail "level 1 is silent (RMS $fall_rms)"

record_start "$E2E_DIR/fast.raw"
for _ in $(seq 1 20); do
    key Down
    sleep 0.1
done
sleep 1.5
record_stop
screenshot "$E2E_DIR/board.png"
landed="$(filled_cells "$E2E_DIR/board.png" | wc -l)"
fast_high="$(peak "$E2E_DIR/fast.raw" sinc 2200-2600)"
above "$fast_high" "$(awk -v f="$fall_high" 'BEGIN { print 2 * f + 0.004 }')" ||
    fail "no fast-fall cue: 2400 Hz band peak $fast_high after Down, $fall_high in normal fall, $landed cells filled"
echo "ok: normal fall RMS $fall_rms; 2400 Hz peak $fall_high in normal fall, $fast_high in fast fall; $landed cells filled"
