#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Hears the real game as a player plays it (tests/e2e/keysheard.cpp: keys and clicks through the
# X server, the null sink's monitor recorded, each key's cue found in the recording), on three
# sinks: PulseAudio's null sink, one that cannot rewind (norewinds=1, as Bluetooth and tsched=0
# sinks), and PipeWire's; quiet, and beside two CPU hogs. Each block starts the game afresh (its
# welcome cue is one of the cases) and plays 5 tries of each case. Prints, per sink, load, case
# and cue: tries, cues missing, the delay from the key to the cue (median and largest), the most
# of a cue's start lost, and the largest step at a cut against the cues' own.
# Starts its own display and servers unless DISPLAY and PULSE_SERVER are set.
# usage: bench/game_hearing.sh [tries per case] [path/to/brikka]
#   GAME_HEARING_SINKS="pulse norewinds pipewire" and GAME_HEARING_LOADS="quiet hogs" choose.
#   GAME_HEARING_KEEP=DIR keeps, for each block, the recording (SINK-LOAD-N.raw), each press's
#   place in it and moment (.presses), its lines (.lines) and the game's output (.log); with
#   QT_LOGGING_RULES="brikka.sound.debug=true" that holds the sound's trace, in the same clock as
#   the presses' moments.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tries="${1:-20}"
export BRIKKA="${2:-$root/build/shell/brikka}"
export KEYSHEARD="${KEYSHEARD:-$root/build/tests/e2e/e2e_keysheard}"
[ -x "$BRIKKA" ] || { echo "no executable at $BRIKKA" >&2; exit 1; }
[ -x "$KEYSHEARD" ] || { echo "no $KEYSHEARD: build the tests" >&2; exit 1; }

# shellcheck source=scripts/session.sh
source "$root/scripts/session.sh"
# shellcheck source=scripts/pipewire.sh
source "$root/scripts/pipewire.sh"
session_unless_given
# shellcheck source=tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
# shellcheck source=tests/e2e/soundlib.sh
source "$root/tests/e2e/soundlib.sh"
HOGS=()
stop_hogs() {
    [ ${#HOGS[@]} -gt 0 ] && kill "${HOGS[@]}" 2>/dev/null
    HOGS=()
}
trap 'stop_hogs; pipewire_stop; e2e_cleanup; session_stop' EXIT

RESULTS="$E2E_DIR/heard.txt"
: >"$RESULTS"

# block sink load n: a game started afresh, 5 tries of each case, its lines into RESULTS.
block() {
    local lines keep="${GAME_HEARING_KEEP:-}/$1-$2-$3"
    if [ -n "${GAME_HEARING_KEEP:-}" ]; then
        mkdir -p "$GAME_HEARING_KEEP"
        : >"$E2E_DIR/game.log"
        lines="$(GAME_HEARING_RAW="$keep.raw" play_and_hear 5 2>"$keep.presses")"
    else
        lines="$(play_and_hear 5)"
    fi || { echo "$1: $lines" >&2; return 1; }
    if [ -n "${GAME_HEARING_KEEP:-}" ]; then
        cp "$E2E_DIR/game.log" "$keep.log"
        echo "$lines" >"$keep.lines"
    fi
    awk -v sink="$1" -v load="$2" '{ print sink, load, $0 }' <<<"$lines" >>"$RESULTS"
}

# hear sink: every load on the sink at PULSE_SERVER.
hear() {
    local load b
    record_start "$E2E_DIR/settle-$1.raw"
    wait_until 5000 sink_settled || echo "$1: the null sink still plays late" >&2
    for load in ${GAME_HEARING_LOADS:-quiet hogs}; do
        if [ "$load" = hogs ]; then
            yes >/dev/null &
            HOGS+=($!)
            yes >/dev/null &
            HOGS+=($!)
        fi
        for b in $(seq 1 $(((tries + 4) / 5))); do
            echo "$1 $load: block $b" >&2
            block "$1" "$load" "$b"
        done
        stop_hogs
    done
    record_stop
}

for sink in ${GAME_HEARING_SINKS:-pulse norewinds pipewire}; do
    case "$sink" in
        pulse) hear pulse ;;
        norewinds)
            saved="$PULSE_SERVER"
            pulse_server_start "$E2E_DIR/norewinds.socket" "$E2E_DIR/norewinds.log" norewinds=1 ||
                { echo "no PulseAudio server with a sink that cannot rewind" >&2; continue; }
            E2E_PIDS+=("$PULSE_SERVER_PID")
            export PULSE_SERVER="unix:$E2E_DIR/norewinds.socket"
            hear norewinds
            kill "$PULSE_SERVER_PID" 2>/dev/null
            export PULSE_SERVER="$saved"
            ;;
        pipewire)
            pipewire_start "$E2E_DIR/pipewire" || { echo "PipeWire did not come up" >&2; continue; }
            saved="$PULSE_SERVER"
            export PULSE_SERVER="$PIPEWIRE_PULSE_SERVER"
            hear pipewire
            pipewire_stop
            export PULSE_SERVER="$saved"
            ;;
    esac
done

# GAME_HEARING_RESULTS=FILE keeps every key's line: sink load case cue heard delay lost cut.
[ -n "${GAME_HEARING_RESULTS:-}" ] && cp "$RESULTS" "$GAME_HEARING_RESULTS"
# The table.
sort -k1,1 -k2,2 -k3,3 -k4,4 "$RESULTS" | awk '
    function flush(   n, i, j, t, med) {
        if (key == "") return
        n = count
        for (i = 1; i <= got; i++) for (j = i + 1; j <= got; j++)
            if (d[j] < d[i]) { t = d[i]; d[i] = d[j]; d[j] = t }
        med = got == 0 ? "-" : (got % 2 ? d[(got + 1) / 2] : (d[got / 2] + d[got / 2 + 1]) / 2)
        printf "%-10s %-5s %-9s %-5s %5d %7d %8s %8s %6s %6s\n", s, l, c, q, n, n - got, med,
            got ? d[got] : "-", got ? lost : "-", cut == "" ? "-" : cut
    }
    BEGIN { printf "%-10s %-5s %-9s %-5s %5s %7s %8s %8s %6s %6s\n", "sink", "load", "case",
        "cue", "tries", "missing", "delay_md", "delay_mx", "lost", "step" }
    {
        k = $1 " " $2 " " $3 " " $4
        if (k != key) { flush(); key = k; s = $1; l = $2; c = $3; q = $4; count = 0; got = 0;
            lost = 0; cut = "" }
        count++
        if ($5 == 1) {
            d[++got] = $6 + 0
            if ($7 + 0 > lost) lost = $7 + 0
            if ($8 != "-" && (cut == "" || $8 + 0 > cut + 0)) cut = sprintf("%.2f", $8)
        }
    }
    END { flush() }'
