# SPDX-License-Identifier: MIT
# Helpers for the tests that listen to the game, sourced after lib.sh. One recorder stays on the
# null sink's monitor for the whole test (so that the sink renders in small blocks, see
# record_start), and the tests wait for what they expect to hear in that recording.
#
# SOUND_SERVER=pipewire: the test runs on a PipeWire server of its own (pipewire, wireplumber and
# pipewire-pulse, scripts/pipewire.sh) instead of the session's PulseAudio server.
# shellcheck source=scripts/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/session.sh"
# shellcheck source=scripts/pipewire.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/pipewire.sh"

# The tests' ears: names the cues in a recording (tests/e2e/heardcues.cpp).
HEARDCUES="${HEARDCUES:-${BRIKKA_BUILD:-}/tests/e2e/e2e_heardcues}"
CUE_DIR="$(dirname "$BRIKKA")"

# pipewire_own dir: a PipeWire server in dir, ended with the test; PULSE_SERVER points at it.
pipewire_own() {
    pipewire_start "$1"
    local up=$?
    E2E_PIDS+=("${PIPEWIRE_PIDS[@]}")
    [ $up = 0 ] || fail "PipeWire did not come up (logs in $1)"
    export PULSE_SERVER="$PIPEWIRE_PULSE_SERVER"
}

# norewinds_own dir: a PulseAudio server in dir whose null sink cannot take back what it rendered
# (as Bluetooth and tsched=0 sinks), ended with the test; PULSE_SERVER points at it.
norewinds_own() {
    mkdir -p "$1"
    pulse_server_start "$1/socket" "$1/log" norewinds=1 || fail "PulseAudio did not come up ($1/log)"
    E2E_PIDS+=("$PULSE_SERVER_PID")
    export PULSE_SERVER="unix:$1/socket"
}

case "${SOUND_SERVER:-pulseaudio}" in
    pipewire) pipewire_own "$E2E_DIR/pipewire" ;;
    norewinds) norewinds_own "$E2E_DIR/norewinds" ;;
esac

HEARD=""

# listen: records what reaches the current server's null sink into HEARD from now on; returns
# once the sink plays what it is given at once.
listen() {
    HEARD="$E2E_DIR/heard.$(now_ms).raw"
    record_start "$HEARD"
    wait_until 5000 sink_settled || fail "the null sink still plays a second late"
}

# sink_settled: the null sink plays what it is given within 100 ms. Once a low-latency client
# (the recorder) is attached, PulseAudio's null sink first finishes the block of up to two
# seconds it was rendering.
sink_settled() {
    local latency
    latency=$(pactl list sinks 2>/dev/null | awk '$1 == "Latency:" { print $2; exit }')
    [ -n "$latency" ] && [ "$latency" -lt 100000 ]
}

# heard_at: where the recording has got to, for the checks below.
heard_at() {
    local size
    size=$(stat -c %s "$HEARD" 2>/dev/null || echo 0)
    echo $((size - size % 2))
}

# band_peak from lo hi: the largest amplitude (0..1) between lo and hi Hz since the offset.
band_peak() {
    local from=$1 lo=$2 hi=$3
    if [ "$(heard_at)" -le "$from" ]; then
        echo 0
        return
    fi
    tail -c +$((from + 1)) "$HEARD" |
        sox -t raw -r 22050 -e signed -b 16 -c 1 - -n sinc "$lo-$hi" stat 2>&1 |
        awk '/^Maximum amplitude/ {print $NF}'
}

# band_samples from lo hi: the recording since the offset, only the band between lo and hi Hz, a
# sample a line ("time value"), after sox's comment lines.
band_samples() {
    tail -c +$(($1 + 1)) "$HEARD" |
        sox -t raw -r 22050 -e signed -b 16 -c 1 - -t dat - sinc "$2-$3" 2>/dev/null
}

# band_ms from lo hi level: for how many milliseconds (in 5 ms steps) the band between lo and hi
# Hz was louder than the level since the offset.
band_ms() {
    local from=$1 lo=$2 hi=$3 level=$4
    band_samples "$from" "$lo" "$hi" |
        awk -v level="$level" '
            /^;/ { next }
            { n++; v = $2 < 0 ? -$2 : $2; w = int(n / 110); if (v > level && !(w in loud)) { loud[w] = 1; count++ } }
            END { print 5 * count }'
}

# band_onset from lo hi level: how many milliseconds (in 5 ms steps) after the offset the band
# between lo and hi Hz was first louder than the level; the length of the recording if never.
band_onset() {
    local from=$1 lo=$2 hi=$3 level=$4
    band_samples "$from" "$lo" "$hi" |
        awk -v level="$level" '
            /^;/ { next }
            { n++; v = $2 < 0 ? -$2 : $2; if (v > level) { print 5 * int(n / 110); found = 1; exit } }
            END { if (!found) print 5 * int(n / 110) }'
}

# wait_heard from lo hi level timeout_ms: true once the band between lo and hi Hz has been louder
# than the level since the offset.
wait_heard() {
    local from=$1 lo=$2 hi=$3 level=$4 deadline=$(($(now_ms) + $5))
    while [ "$(now_ms)" -lt "$deadline" ]; do
        above "$(band_peak "$from" "$lo" "$hi")" "$level" && return 0
        sleep 0.1
    done
    return 1
}

# wait_recorded from ms timeout_ms: true once the recording holds ms of sound after the offset.
wait_recorded() {
    local from=$1 bytes=$(($2 * 441 / 10)) deadline=$(($(now_ms) + $3))
    while [ $(($(heard_at) - from)) -lt "$bytes" ]; do
        [ "$(now_ms)" -ge "$deadline" ] && return 1
        sleep 0.05
    done
}

# wait_quiet timeout_ms: true once nothing louder than a whisper has been heard for 300 ms (or
# the recording has stopped growing: an idle sink gives no samples).
wait_quiet() {
    local deadline=$(($(now_ms) + $1)) at
    while [ "$(now_ms)" -lt "$deadline" ]; do
        at=$(heard_at)
        sleep 0.3
        if [ "$(heard_at)" = "$at" ] || ! above "$(band_peak "$at" 20 10000)" 0.01; then
            return 0
        fi
    done
    return 1
}

# start_welcomed: a copy of the game started, listened to from its start, its welcome cue heard
# to its end.
start_welcomed() {
    listen
    start_game
    wait_window 10000 || fail "no window"
    wait_heard 0 "${WELCOME_BAND[@]}" 0.05 10000 || fail "no welcome cue"
    wait_quiet 10000 || fail "the welcome cue never ends"
}

# start_level_heard: a copy of the game started, level 1 begun, and its fall steps heard.
start_level_heard() {
    start_game
    wait_window 10000 || fail "no window"
    click_start
    wait_brick 10000 || fail "no brick"
    wait_heard 0 "${FALL_BAND[@]}" 0.03 10000 || fail "level 1 is silent from the start"
}

# own_server: a sound server for this test alone, which it may stop, kill and start again (at
# the same address); the game started after this uses it. OWN_SERVER_PID is the process the game
# talks to: PulseAudio, or PipeWire's pipewire-pulse.
own_server() {
    if [ "${SOUND_SERVER:-pulseaudio}" = pipewire ]; then
        if [ -z "${OWN_PIPEWIRE:-}" ]; then
            OWN_PIPEWIRE=1
            pipewire_own "$E2E_DIR/own-pipewire"
        else
            pipewire_pulse_start || fail "pipewire-pulse did not come up again"
            E2E_PIDS+=("$PIPEWIRE_PULSE_PID")
        fi
        OWN_SERVER_PID=$PIPEWIRE_PULSE_PID
        return
    fi
    OWN_SOCKET="${OWN_SOCKET:-$E2E_DIR/pulse.socket}"
    pulse_server_start "$OWN_SOCKET" "$E2E_DIR/pulse.$(now_ms).log" || fail "no sound server"
    OWN_SERVER_PID=$PULSE_SERVER_PID
    E2E_PIDS+=("$OWN_SERVER_PID")
    export PULSE_SERVER="unix:$OWN_SOCKET"
}

# heard_since from [cue numbers...]: the cues heard in the recording since the offset, first to
# last, as heardcues names them ("ms cue lost_start=.. lost_end=.. onset_step=.. gain=..", ms
# counted from the offset).
heard_since() {
    local from=$1
    shift
    [ -x "$HEARDCUES" ] || fail "no e2e_heardcues at $HEARDCUES"
    tail -c +$((from + 1)) "$HEARD" >"$E2E_DIR/since.raw"
    "$HEARDCUES" "$CUE_DIR" "$E2E_DIR/since.raw" "$@"
}

# field line name: the value of name=value in a line of heard_since.
field() { echo "$1" | tr ' ' '\n' | awk -F= -v n="$2" '$1 == n { print $2 }'; }

# game_streams: how many playback streams the game has open on the server.
game_streams() {
    pactl list sink-inputs 2>/dev/null | grep -c 'application.name = "Brikka"'
}

# Levels and bands of the game's own cues, as tools/cuegen makes them.
FALL_BAND=(450 560)      # the fall step, 520 to 480 Hz at 0.10
FAST_BAND=(2200 2600)    # the fast-fall step, 2400 Hz at 0.14
LANDING_BAND=(80 200)    # the landing thud, 190 to 90 Hz at 0.45
WELCOME_BAND=(740 830)   # the welcome cue ends on 784 Hz
GOODBYE_BAND=(740 830)   # the goodbye cue starts on 784 Hz

# The tests' fingers and ears in one: plays the running game with keys and clicks and hears each
# key's cue (tests/e2e/keysheard.cpp).
KEYSHEARD="${KEYSHEARD:-${BRIKKA_BUILD:-}/tests/e2e/e2e_keysheard}"

# screen_point name: the middle of a control of the game's window, on the screen.
screen_point() {
    local left top width height X Y
    read -r left top width height _ <<<"$(place "$1")"
    xdotool mousemove --sync --window "$WINDOW" $((left + width / 2)) $((top + height / 2))
    eval "$(xdotool getmouselocation --shell)"
    echo "$X $Y"
}

# cell_middles: the x of each playfield column's middle, then the y of each row's middle, top row
# first, on the screen, as two comma-separated lists.
cell_middles() {
    local X Y
    xdotool mousemove --sync --window "$WINDOW" 0 0
    eval "$(xdotool getmouselocation --shell)"
    awk -v x0="$X" -v y0="$Y" '
        $1 == "control" && $2 == "playfield" { left = $3 + $7; top = $4 + $7 }
        $1 == "column" { cx[n_c++] = $3 }
        $1 == "row" { ry[n_r++] = $3 }
        END {
            line = ""
            for (c = 0; c < n_c; c++) line = line (c ? "," : "") (x0 + left + cx[c])
            line = line " "
            for (r = 0; r < n_r; r++) line = line (r ? "," : "") (y0 + top + ry[r])
            print line
        }' <<<"$PLACES"
}

# play_and_hear tries: starts the game, plays each case of keysheard tries times while a recorder
# stays on the null sink, ends the game, and prints keysheard's lines ("case cue heard delay_ms
# lost_ms cut_step").
play_and_hear() {
    local start pause cells status
    start_game
    wait_window 10000 || { echo "no window"; return 1; }
    wait_until 10000 game_focused || { echo "the game's window did not take the focus"; return 1; }
    read -r -a start <<<"$(screen_point startLevelButton)"
    read -r -a pause <<<"$(screen_point pauseButton)"
    read -r -a cells <<<"$(cell_middles)"
    "$KEYSHEARD" "$CUE_DIR" "$1" "${start[@]}" "${pause[@]}" "${cells[@]}"
    status=$?
    kill -9 "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
    return $status
}
