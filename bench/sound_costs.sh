# SPDX-License-Identifier: MIT
# What the sound cues cost, for bench/measure.sh (sourced there, after its own helpers): the
# game with its cue files and a copy without any, measured in the same run, in the game's process
# and in the sound server; then start-up and Exit with a sound server that hangs or is stopped.
# shellcheck source=scripts/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/session.sh"

# server_pid: the process of the sound server at PULSE_SERVER.
server_pid() {
    if [ -n "${PULSE_SERVER_PID:-}" ] && kill -0 "$PULSE_SERVER_PID" 2>/dev/null; then
        echo "$PULSE_SERVER_PID"
    else
        pgrep -f -- "socket=${PULSE_SERVER#unix:}" | head -1
    fi
}

# cpu_pair seconds [command run meanwhile]: "game server" CPU milliseconds over the time.
cpu_pair() {
    local seconds=$1 game0 server0 end
    shift
    game0=$(cpu_ns "$GAME_PID")
    server0=$(cpu_ns "$SOUND_SERVER")
    end=$(($(now_ms) + seconds * 1000))
    if [ $# -gt 0 ]; then
        while [ "$(now_ms)" -lt "$end" ]; do "$@"; done
    else
        sleep "$seconds"
    fi
    echo "$((($(cpu_ns "$GAME_PID") - game0) / 1000000)) $((($(cpu_ns "$SOUND_SERVER") - server0) / 1000000))"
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

# sound_profile executable: one line of figures for the game at that path.
sound_profile() {
    local exe=$1 runs=() rss idle level held
    PROFILE=()
    for _ in 1 2 3 4 5; do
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
    idle=$(cpu_pair 10)
    click_start
    sleep 0.2
    level=$(cpu_pair 10)
    HELD_STEPS=0
    held=$(cpu_pair 10 held_drop_step)
    kill -9 "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null
    PROFILE=("$(printf '%s\n' "${runs[@]}" | median)"
        "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')" $idle $level $held)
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

sound_costs() {
    # One copy at a time: the copy measured before goes first.
    if [ -n "${GAME_PID:-}" ]; then
        kill -9 "$GAME_PID" 2>/dev/null
        wait "$GAME_PID" 2>/dev/null
    fi
    SOUND_SERVER=$(server_pid)
    [ -n "$SOUND_SERVER" ] || { echo "no sound server process found" >&2; return 1; }
    local quiet="$E2E_DIR/without-cues" with without
    mkdir -p "$quiet"
    cp "$BRIKKA" "$quiet/"
    echo "== sound cues: with and without cue files (game / server CPU ms per 10 s)"
    sound_profile "$BRIKKA"
    with=("${PROFILE[@]}")
    sound_profile "$quiet/brikka"
    without=("${PROFILE[@]}")
    printf '%-34s %12s %12s %7s\n' "" "with cues" "without" "ratio"
    row() {  # label unit with without
        printf '%-34s %9s %-2s %9s %-2s %7s\n' "$1" "$3" "$2" "$4" "$2" \
            "$(awk -v a="$3" -v b="$4" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')"
    }
    row "start-up to window (median of 5)" ms "${with[0]}" "${without[0]}"
    row "resident memory after start" MB "${with[1]}" "${without[1]}"
    row "idle: game" ms "${with[2]}" "${without[2]}"
    row "idle: sound server" ms "${with[3]}" "${without[3]}"
    row "level 1: game" ms "${with[4]}" "${without[4]}"
    row "level 1: sound server" ms "${with[5]}" "${without[5]}"
    row "fast drop held: game" ms "${with[6]}" "${without[6]}"
    row "fast drop held: sound server" ms "${with[7]}" "${without[7]}"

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
