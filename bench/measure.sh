#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the real program under Xvfb: its start beside a bare Qt window, step by step, in
# STARTUP_ROUNDS rounds (5; MEASURE_STARTUP_ONLY=1: only that); time from start to the window
# mapped (median of 10), the resident memory after start, and the CPU time the game spends in
# 10 s of each of: idle before a level, level 1 falling by itself, the fast drop held for every
# brick, and after a game over.
# Then what the sound cues cost (bench/sound_costs.sh).
# Starts its own display and sound session unless DISPLAY and PULSE_SERVER are set.
# usage: bench/measure.sh [path/to/brikka]
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export BRIKKA="${1:-$root/build/shell/brikka}"
[ -x "$BRIKKA" ] || { echo "no executable at $BRIKKA" >&2; exit 1; }

# shellcheck source=scripts/session.sh
source "$root/scripts/session.sh"
session_unless_given
# shellcheck source=tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
trap 'e2e_cleanup; session_stop' EXIT

# CPU time of all the game's threads, in nanoseconds.
cpu_ns() {
    local total=0 t
    for t in /proc/"$1"/task/*/schedstat; do
        total=$((total + $(cut -d' ' -f1 "$t")))
    done
    echo "$total"
}

# cpu_over pid seconds [command run meanwhile]: CPU milliseconds the game used over the time.
cpu_over() {
    local pid=$1 seconds=$2 before after end
    shift 2
    before=$(cpu_ns "$pid")
    end=$(($(now_ms) + seconds * 1000))
    if [ $# -gt 0 ]; then
        while [ "$(now_ms)" -lt "$end" ]; do "$@"; done
    else
        sleep "$seconds"
    fi
    after=$(cpu_ns "$pid")
    echo $(((after - before) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# ---- Start-up beside a bare Qt window of the same size with one button, in one run: exec to
# window mapped, CPU until mapped, resident memory a second later, and each step of the game's
# start with its share. bench/startwatch starts each program and watches the X server for its
# window; a round starts both, one after the other.
BENCH_DIR="${BENCH_DIR:-$root/build/bench}"

# startup_round title program [steps_file]: one start under the watcher, with a runtime directory
# of its own (no lock of an earlier copy is seen); prints "ms cpu_ms rss_kb", and adds the steps
# the program noted to steps_file, one round a line.
startup_round() {
    local title=$1 program=$2 steps_file=${3:-/dev/null} runtime out
    runtime="$(mktemp -d "$E2E_DIR/runtime.XXXXXX")"
    chmod 700 "$runtime"
    out="$(XDG_RUNTIME_DIR="$runtime" "$BENCH_DIR/startwatch" "$title" 1000 "$program")" || return 1
    grep '^steps ' <<<"$out" | cut -d' ' -f2- >>"$steps_file"
    head -1 <<<"$out" | sed 's/mapped_ms=\([^ ]*\) cpu_ms=\([^ ]*\) rss_mapped_kb=[^ ]* rss_kb=\(.*\)/\1 \2 \3/'
}

# startup_steps steps_file mapped_ms: each step of the start, in the order taken, with the medians
# over the rounds of its time since the exec, its own time and CPU, and its share of the time to
# the window mapped; steps after the map are the work left for after the first picture.
startup_steps() {
    [ -s "$1" ] || return 0
    echo "   steps of the game's start (medians; \"main\" is the exec, loading and linking the libraries):"
    awk -v mapped="$2" '
        function median(list,   n, v, i, j, t) {
            n = split(list, v, " ")
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
            return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        }
        {
            prev_at = 0; prev_cpu = 0
            for (i = 1; i <= NF; i++) {
                split($i, f, ":")
                if (!(f[1] in at)) order[++count] = f[1]
                at[f[1]] = at[f[1]] " " f[2]
                own[f[1]] = own[f[1]] " " (f[2] - prev_at)
                cpu[f[1]] = cpu[f[1]] " " (f[3] - prev_cpu)
                prev_at = f[2]; prev_cpu = f[3]
            }
        }
        END {
            printf "   %-14s %10s %8s %8s %9s\n", "step", "since exec", "own ms", "own CPU", "share"
            last = 0
            for (i = 1; i <= count; i++) {
                s = order[i]; since = median(at[s])
                if (since > mapped && last >= 0) {
                    printf "   %-14s %10.1f %8.1f %8s %8.0f%%\n", "(to the map)", mapped, mapped - last, "", 100 * (mapped - last) / mapped
                    last = -1
                }
                share = since <= mapped ? sprintf("%8.0f%%", 100 * median(own[s]) / mapped) : "after map"
                printf "   %-14s %10.1f %8.1f %8.1f %9s\n", s, since, median(own[s]), median(cpu[s]), share
                if (last >= 0) last = since
            }
        }' "$1"
}

# startup_side_by_side [rounds]: medians of the rounds after one warm-up round, and the ratios.
startup_side_by_side() {
    local rounds=${1:-5} r game bare steps="$E2E_DIR/startup-steps"
    local -a game_ms=() game_cpu=() game_rss=() bare_ms=() bare_cpu=() bare_rss=()
    for tool in startwatch bare_window; do
        [ -x "$BENCH_DIR/$tool" ] || { echo "no $BENCH_DIR/$tool: build the benchmarks" >&2; return 1; }
    done
    startup_round " BRIKKA" "$BRIKKA" >/dev/null && startup_round "bare Qt window" "$BENCH_DIR/bare_window" >/dev/null ||
        { echo "warm-up failed" >&2; return 1; }
    for r in $(seq 1 "$rounds"); do
        game=($(startup_round " BRIKKA" "$BRIKKA" "$steps")) || { echo "round $r: no game window" >&2; return 1; }
        bare=($(startup_round "bare Qt window" "$BENCH_DIR/bare_window")) || { echo "round $r: no bare window" >&2; return 1; }
        game_ms+=("${game[0]}"); game_cpu+=("${game[1]}"); game_rss+=("${game[2]}")
        bare_ms+=("${bare[0]}"); bare_cpu+=("${bare[1]}"); bare_rss+=("${bare[2]}")
    done
    echo "== start-up beside a bare Qt window: $rounds rounds after a warm-up, medians"
    echo "   Brikka exec to mapped (ms): ${game_ms[*]}"
    echo "   bare   exec to mapped (ms): ${bare_ms[*]}"
    printf '%-36s %9s %9s %7s   %s\n' "measure" "Brikka" "bare Qt" "ratio" "aim"
    startup_row "exec to window mapped (ms)" "${game_ms[*]}" "${bare_ms[*]}" 1 "at most 1.05"
    startup_row "CPU until mapped (ms)" "${game_cpu[*]}" "${bare_cpu[*]}" 1 "at most 1.05"
    startup_row "resident memory 1 s after (MB)" "${game_rss[*]}" "${bare_rss[*]}" 1024 "at most 1.1"
    startup_steps "$steps" "$(printf '%s\n' "${game_ms[@]}" | median)"
}

# startup_row label "game values" "bare values" divisor aim: one line of the table.
startup_row() {
    local g b
    g=$(printf '%s\n' $2 | median)
    b=$(printf '%s\n' $3 | median)
    awk -v l="$1" -v g="$g" -v b="$b" -v d="$4" -v aim="$5" \
        'BEGIN { printf "%-36s %9.1f %9.1f %7.2f   %s\n", l, g / d, b / d, g / b, aim }'
}

# MEASURE_SOUND_ONLY=1: only what the sound cues cost.
if [ -n "${MEASURE_SOUND_ONLY:-}" ]; then
    # shellcheck source=bench/sound_costs.sh
    source "$root/bench/sound_costs.sh"
    sound_costs
    exit
fi
startup_side_by_side "${STARTUP_ROUNDS:-5}" || exit 1
# MEASURE_STARTUP_ONLY=1: only the side-by-side start-up.
[ -n "${MEASURE_STARTUP_ONLY:-}" ] && exit 0

echo "== start-up to window mapped (ms), 10 runs"
times=()
for _ in $(seq 1 10); do
    started=$(now_ms)
    start_game
    until [ -n "$(xdotool search --onlyvisible --name '^ BRIKKA$' 2>/dev/null)" ]; do :; done
    times+=($(($(now_ms) - started)))
    kill -9 "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null
    sleep 0.3
done
echo "runs: ${times[*]}"
startup=$(printf '%s\n' "${times[@]}" | median)

start_game
wait_window 10000 || { echo "no window" >&2; exit 1; }
sleep 2
rss_kb=$(awk '/VmRSS/ {print $2}' /proc/"$GAME_PID"/status)
idle=$(cpu_over "$GAME_PID" 10)

click_start
sleep 0.2
falling=$(cpu_over "$GAME_PID" 10)

# Down for every brick; a lost game is started again so that bricks keep falling.
fast_step() {
    key Down
    sleep 0.05
    if [ $((RANDOM % 10)) = 0 ]; then
        screenshot "$E2E_DIR/fast.png"
        if [ "$(filled_cells "$E2E_DIR/fast.png" | wc -l)" = 273 ]; then
            click_start
        fi
    fi
}
fast=$(cpu_over "$GAME_PID" 10 fast_step)

# Lose the game: every brick dropped fast until the board is full.
for _ in $(seq 1 200); do
    key Down
    sleep 0.05
    screenshot "$E2E_DIR/over.png"
    [ "$(filled_cells "$E2E_DIR/over.png" | wc -l)" = 273 ] && break
done
sleep 0.5
over=$(cpu_over "$GAME_PID" 10)

printf '%-44s %8s   %s\n' "measure" "value" "aim"
printf '%-44s %6s ms   under 80 ms\n' "start-up to window mapped (median of 10)" "$startup"
printf '%-44s %6s MB   under 36 MB\n' "resident memory after start" "$(awk -v k="$rss_kb" 'BEGIN { printf "%.1f", k / 1024 }')"
printf '%-44s %6s ms   under 10 ms\n' "CPU over 10 s idle before a level" "$idle"
printf '%-44s %6s ms   under 40 ms\n' "CPU over 10 s of level 1 falling" "$falling"
printf '%-44s %6s ms   under 150 ms\n' "CPU over 10 s with the fast drop held" "$fast"
printf '%-44s %6s ms\n' "CPU over 10 s after a game over (blink)" "$over"

# shellcheck source=bench/sound_costs.sh
source "$root/bench/sound_costs.sh"
sound_costs
