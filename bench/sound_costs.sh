# SPDX-License-Identifier: MIT
# What the sound cues cost, for bench/measure.sh (sourced there, after its own helpers): the
# game with its cue files and a copy without any, measured in the same run, in the game's process
# and in the sound server, on PulseAudio and on PipeWire; then start-up and Exit with a sound
# server that hangs or is stopped.
# shellcheck source=scripts/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/session.sh"
# shellcheck source=scripts/pipewire.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/pipewire.sh"

# server_pid: the process of the sound server at PULSE_SERVER.
server_pid() {
    if [ -n "${PULSE_SERVER_PID:-}" ] && kill -0 "$PULSE_SERVER_PID" 2>/dev/null; then
        echo "$PULSE_SERVER_PID"
    else
        pgrep -f -- "socket=${PULSE_SERVER#unix:}" | head -1
    fi
}

# server_cpu_ns: CPU time of the sound server's processes (SOUND_SERVER: their pids).
server_cpu_ns() {
    local total=0 pid
    for pid in $SOUND_SERVER; do
        total=$((total + $(cpu_ns "$pid")))
    done
    echo "$total"
}

# cpu_pair seconds [command run meanwhile]: "game server" CPU milliseconds over the time.
cpu_pair() {
    local seconds=$1 game0 server0 end
    shift
    game0=$(cpu_ns "$GAME_PID")
    server0=$(server_cpu_ns)
    end=$(($(now_ms) + seconds * 1000))
    if [ $# -gt 0 ]; then
        while [ "$(now_ms)" -lt "$end" ]; do "$@"; done
    else
        sleep "$seconds"
    fi
    echo "$((($(cpu_ns "$GAME_PID") - game0) / 1000000)) $((($(server_cpu_ns) - server0) / 1000000))"
}

# Down for every brick; a lost game is started again so that bricks keep falling.
held_drop_step() {
    key Down
    sleep 0.05
    HELD_STEPS=$((HELD_STEPS + 1))
    if [ $((HELD_STEPS % 10)) = 0 ] && [ "$(board_cells | wc -l)" = 273 ]; then
        click_start
    fi
}

# start_timed executable: starts the game and waits for its window; SHOWN_MS is how long that took.
start_timed() {
    local started
    started=$(now_ms)
    start_game "$1"
    until [ -n "$(game_windows)" ]; do :; done
    SHOWN_MS=$(($(now_ms) - started))
}

# sound_profile executable [startups]: one line of figures for the game at that path into
# PROFILE: start-up to window (median of the starts), resident memory, then game and server CPU
# while idle from 10 s after start, in level 1, and with the fast drop held.
sound_profile() {
    local exe=$1 starts=${2:-5} runs=() rss idle level held
    PROFILE=()
    for _ in $(seq 1 "$starts"); do
        start_timed "$exe"
        runs+=("$SHOWN_MS")
        kill -9 "$GAME_PID"
        wait "$GAME_PID" 2>/dev/null
        sleep 0.3
    done
    start_game "$exe"
    wait_window 10000 || { echo "no window" >&2; return 1; }
    sleep 2
    rss=$(awk '/VmRSS/ {print $2}' /proc/"$GAME_PID"/status)
    # Idle from 10 s after the welcome cue: by then nothing of the game's may keep the server busy.
    sleep 8
    idle=$(cpu_pair "$SOUND_WINDOW")
    click_start
    sleep 0.2
    level=$(cpu_pair "$SOUND_WINDOW")
    HELD_STEPS=0
    held=$(cpu_pair "$SOUND_WINDOW" held_drop_step)
    kill -9 "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null
    PROFILE=("$(printf '%s\n' "${runs[@]:-0}" | median)"
        "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')" $idle $level $held)
}

# steady_stream_profile: what the server at PULSE_SERVER spends on another program's stream that
# plays without a break, for comparison with the game's level 1, where the stream runs all the
# time too: pacat playing silence at the cues' rate, its output running 20 ms behind as the
# game's does (the servers run it (latency - 2 x process time) / 2 behind).
# STEADY="client_ms server_ms".
steady_stream_profile() {
    local pid rate
    rate=$(soxi -r "$(dirname "$BRIKKA")/$(cue_file FallStep)" 2>/dev/null || echo 22050)
    pacat --playback --raw --format=s16le --channels=1 --rate="$rate" --latency-msec=80 \
        --process-time-msec=20 \
        </dev/zero >/dev/null 2>&1 &
    pid=$!
    sleep 1
    STEADY=$(GAME_PID=$pid cpu_pair "$SOUND_WINDOW")
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

# fault_profile: start-up and Exit with the PULSE_SERVER of the moment: PROFILE=(window_ms exit_ms).
fault_profile() {
    local started
    start_timed "$BRIKKA"
    wait_window 10000
    click_start
    sleep 1
    started=$(now_ms)
    click_exit
    wait_exit "$GAME_PID" 10000 || echo "(did not end)" >&2
    PROFILE=("$SHOWN_MS" $(($(now_ms) - started)))
}

# sound_costs_on name: the table of the game with and without cue files on the server at
# PULSE_SERVER, whose processes are SOUND_SERVER: medians of SOUND_ROUNDS rounds (3), each
# measuring one copy right after the other.
sound_costs_on() {
    SOUND_WINDOW=${SOUND_SECONDS:-10}
    local quiet="$E2E_DIR/without-cues" rounds=${SOUND_ROUNDS:-3} r i starts
    local -a with=() without=() steady=()
    mkdir -p "$quiet"
    cp "$BRIKKA" "$quiet/"
    echo "== sound cues on $1: with and without cue files (game / server CPU ms per" \
        "$SOUND_WINDOW s), medians of $rounds rounds"
    for r in $(seq 1 "$rounds"); do
        starts=0
        [ "$r" = 1 ] && starts=5
        sound_profile "$BRIKKA" "$starts"
        with+=("${PROFILE[*]}")
        sound_profile "$quiet/brikka" "$starts"
        without+=("${PROFILE[*]}")
        steady_stream_profile
        steady+=("$STEADY")
    done
    # column n of the rounds' lines: the median, and every value
    column() {
        local n=$1
        shift
        printf '%s\n' "$@" | awk -v n="$n" '{ print $n }' | median
    }
    values() {
        local n=$1
        shift
        printf '%s\n' "$@" | awk -v n="$n" '{ printf "%s%s", (NR > 1 ? "," : ""), $n }'
    }
    printf '%-34s %12s %12s %7s   %s\n' "" "with cues" "without" "ratio" "(each round: with / without)"
    row() {  # label unit column
        local a b
        a=$(column "$3" "${with[@]}")
        b=$(column "$3" "${without[@]}")
        printf '%-34s %9s %-2s %9s %-2s %7s   %s / %s\n' "$1" "$a" "$2" "$b" "$2" \
            "$(awk -v a="$a" -v b="$b" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')" \
            "$(values "$3" "${with[@]}")" "$(values "$3" "${without[@]}")"
    }
    # Start-up is timed in the first round only (5 starts).
    local first_with first_without
    first_with=$(echo "${with[0]}" | awk '{ print $1 }')
    first_without=$(echo "${without[0]}" | awk '{ print $1 }')
    printf '%-34s %9s %-2s %9s %-2s %7s\n' "start-up to window (median of 5)" "$first_with" ms \
        "$first_without" ms \
        "$(awk -v a="$first_with" -v b="$first_without" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"
    row "resident memory after start" MB 2
    row "idle from 10 s after start: game" ms 3
    row "idle ...: sound server" ms 4
    row "level 1: game" ms 5
    row "level 1: sound server" ms 6
    row "fast drop held: game" ms 7
    row "fast drop held: sound server" ms 8
    printf '%-34s %9s %-2s %22s   %s\n' "a steady stream: server" \
        "$(column 2 "${steady[@]}")" ms "(pacat itself: $(column 1 "${steady[@]}") ms)" \
        "$(values 2 "${steady[@]}")"
}

sound_costs() {
    # One copy at a time: the copy measured before goes first.
    if [ -n "${GAME_PID:-}" ]; then
        kill -9 "$GAME_PID" 2>/dev/null
        wait "$GAME_PID" 2>/dev/null
    fi
    SOUND_SERVER=$(server_pid)
    [ -n "$SOUND_SERVER" ] || { echo "no sound server process found" >&2; return 1; }
    sound_costs_on PulseAudio
    # PipeWire: the server's share is pipewire's and pipewire-pulse's.
    local saved_server="$PULSE_SERVER"
    if pipewire_start "$E2E_DIR/pipewire-costs"; then
        export PULSE_SERVER="$PIPEWIRE_PULSE_SERVER"
        SOUND_SERVER="${PIPEWIRE_PIDS[1]} $PIPEWIRE_PULSE_PID"
        sound_costs_on PipeWire
        pipewire_stop
        export PULSE_SERVER="$saved_server"
    fi

    echo "== start-up and Exit with a sound server that misbehaves (ms)"
    local hung_server normal hung stopped saved="$PULSE_SERVER"
    hung_server="$(dirname "$BRIKKA")/../tests/e2e/e2e_hungserver"
    fault_profile
    normal=("${PROFILE[@]}")
    "$hung_server" "$E2E_DIR/hung.socket" &
    E2E_PIDS+=($!)
    sleep 0.3
    export PULSE_SERVER="unix:$E2E_DIR/hung.socket"
    fault_profile
    hung=("${PROFILE[@]}")
    pulse_server_start "$E2E_DIR/stopped.socket" "$E2E_DIR/stopped.log"
    E2E_PIDS+=("$PULSE_SERVER_PID")
    export PULSE_SERVER="unix:$E2E_DIR/stopped.socket"
    local stopped_pid=$PULSE_SERVER_PID
    start_game
    wait_window 10000
    click_start
    sleep 1
    kill -STOP "$stopped_pid"
    sleep 0.5
    local started
    started=$(now_ms)
    click_exit
    wait_exit "$GAME_PID" 10000
    local exit_mid=$(($(now_ms) - started))
    fault_profile
    stopped=("${PROFILE[@]}")
    kill -9 "$stopped_pid"
    export PULSE_SERVER="$saved"
    printf '%-34s %10s %10s\n' "" "window" "Exit"
    printf '%-34s %10s %10s\n' "working server" "${normal[0]}" "${normal[1]}"
    printf '%-34s %10s %10s\n' "hung server" "${hung[0]}" "${hung[1]}"
    printf '%-34s %10s %10s\n' "server stopped before start" "${stopped[0]}" "${stopped[1]}"
    printf '%-34s %10s %10s\n' "server stopped mid-level" "-" "$exit_mid"
}
