#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Hears the game on PulseAudio and on PipeWire (pipewire-pulse), each with a null sink and a
# low-latency recorder on its monitor:
#   - build/bench/cue_hearing: per cue kind the start lost after silence, the delay from the event,
#     the delay when it replaces a long cue and the largest step there; a burst of moves and a
#     turn; level-1 fall steps; the goodbye cue played to its end;
#   - the real game: how long Exit takes against the goodbye cue's length, and what the game and
#     the server spend in 10 s that start 10 s after the last cue, against the server alone.
# Starts its own display and servers unless DISPLAY and PULSE_SERVER are set (the PipeWire server
# is always its own).
# usage: bench/hearing.sh [runs] [path/to/brikka]
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-5}"
export BRIKKA="${2:-$root/build/shell/brikka}"
BENCH_DIR="${BENCH_DIR:-$root/build/bench}"
[ -x "$BRIKKA" ] || { echo "no executable at $BRIKKA" >&2; exit 1; }
[ -x "$BENCH_DIR/cue_hearing" ] || { echo "no $BENCH_DIR/cue_hearing: build the benchmarks" >&2; exit 1; }

# shellcheck source=scripts/session.sh
source "$root/scripts/session.sh"
# shellcheck source=scripts/pipewire.sh
source "$root/scripts/pipewire.sh"
session_unless_given
# shellcheck source=tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
# shellcheck source=tests/e2e/soundlib.sh
source "$root/tests/e2e/soundlib.sh"
trap 'pipewire_stop; e2e_cleanup; session_stop' EXIT

# hear name: cue_hearing on the server at PULSE_SERVER, with a recorder attached beforehand until
# the null sink plays at once.
hear() {
    record_start "$E2E_DIR/settle-$1.raw"
    wait_until 5000 sink_settled || echo "$1: the null sink still plays late" >&2
    "$BENCH_DIR/cue_hearing" "$(dirname "$BRIKKA")" "$runs" 2>/dev/null
    record_stop
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest() { sort -n | tail -1; }

# CPU milliseconds of the given processes (all their threads) since they started.
cpu_ms_of() {
    local total=0 pid t
    for pid in "$@"; do
        for t in /proc/"$pid"/task/*/schedstat; do
            [ -r "$t" ] && total=$((total + $(cut -d' ' -f1 "$t" 2>/dev/null || echo 0)))
        done
    done
    echo $((total / 1000000))
}

goodbye_ms="$(sox "$(dirname "$BRIKKA")/$(cue_file Goodbye)" -n stat 2>&1 | awk '/Length/ {print int($3 * 1000)}')"

# exit_and_idle name server-pids...: the real game's Exit (5 times, with a recorder attached) and
# the CPU 10 s after its last cue (without one: a recorder keeps the sink busy whatever the game
# does). Prints two lines of the summary into SUMMARY.
exit_and_idle() {
    local name=$1 exits=() started i game0 server0 base
    shift
    record_start "$E2E_DIR/exit-$name.raw"
    wait_until 5000 sink_settled || echo "$name: the null sink still plays late" >&2
    for i in 1 2 3 4 5; do
        start_game
        wait_window 10000 || { echo "$name: no window" >&2; return 1; }
        click_start
        wait_brick 10000 || { echo "$name: no brick" >&2; return 1; }
        sleep 1
        # From just before the click to the moment the process has ended (wait returns then; a
        # watchdog ends a game that never does).
        (sleep 10 && kill -9 "$GAME_PID" 2>/dev/null) &
        local watchdog=$!
        started=$(now_ms)
        click_exit
        wait "$GAME_PID" 2>/dev/null
        exits+=($(($(now_ms) - started)))
        kill "$watchdog" 2>/dev/null
        wait "$watchdog" 2>/dev/null
    done
    record_stop
    # The server alone, then the game idle from 10 s after its welcome cue.
    sleep 6
    server0=$(cpu_ms_of "$@")
    sleep 10
    base=$(($(cpu_ms_of "$@") - server0))
    start_game
    wait_window 10000 || { echo "$name: no window" >&2; return 1; }
    sleep 11
    game0=$(cpu_ms_of "$GAME_PID")
    server0=$(cpu_ms_of "$@")
    sleep 10
    local game=$(($(cpu_ms_of "$GAME_PID") - game0)) server=$(($(cpu_ms_of "$@") - server0))
    kill -9 "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null
    SUMMARY+=("$(printf '%-10s Exit after the %d ms goodbye cue: %s ms (median %s, largest %s)' \
        "$name" "$goodbye_ms" "${exits[*]}" "$(printf '%s\n' "${exits[@]}" | median)" \
        "$(printf '%s\n' "${exits[@]}" | largest)")")
    SUMMARY+=("$(printf '%-10s 10 s from 10 s after the last cue: game %d ms CPU, server %d ms (%d ms without the game)' \
        "$name" "$game" "$server" "$base")")
}

SUMMARY=()
echo "== PulseAudio"
pa_pid=${PULSE_SERVER_PID:-$(pgrep -f -- "socket=${PULSE_SERVER#unix:}" | head -1)}
hear PulseAudio
exit_and_idle PulseAudio "$pa_pid"

echo "== PipeWire"
pipewire_start "$E2E_DIR/pipewire" || exit 1
saved="$PULSE_SERVER"
export PULSE_SERVER="$PIPEWIRE_PULSE_SERVER"
hear PipeWire
# The server's CPU: pipewire and pipewire-pulse.
exit_and_idle PipeWire "${PIPEWIRE_PIDS[1]}" "$PIPEWIRE_PULSE_PID"
export PULSE_SERVER="$saved"

echo "== the real game"
printf '%s\n' "${SUMMARY[@]}"
