#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A long game under Xvfb: the real program played with random keys and clicks (moves, turns,
# fast drops, pause and continue, a new level after a game over) for MINUTES minutes, with
# restore requests from second starts now and then. Prints every 30 s the game's resident memory,
# threads, open descriptors and CPU share over the last 30 s, then whether memory, threads and
# descriptors stayed flat over the second half. Not a test: a measurement.
# Starts its own display and sound session unless DISPLAY and PULSE_SERVER are set.
# usage: bench/soak.sh [MINUTES] [path/to/brikka]
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
minutes="${1:-20}"
export BRIKKA="${2:-$root/build/shell/brikka}"
[ -x "$BRIKKA" ] || { echo "no executable at $BRIKKA" >&2; exit 1; }

# shellcheck source=scripts/session.sh
source "$root/scripts/session.sh"
session_unless_given
# shellcheck source=tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
trap 'e2e_cleanup; session_stop' EXIT

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
sample() {
    echo "$(awk '/^VmRSS:/ {print $2}' "/proc/$1/status") $(ls "/proc/$1/task" | wc -l)" \
        "$(ls "/proc/$1/fd" | wc -l)"
}

start_game
wait_until 20000 has_window "$GAME_PID" || { echo "no window" >&2; exit 1; }
click_start
keys=(Left Right Insert Down Left Right Insert Left Right)
ticks_per_s=$(getconf CLK_TCK)
end=$(($(now_ms) + minutes * 60000))
next=$(($(now_ms) + 30000))
last_ticks=$(cpu_ticks "$GAME_PID")
rounds=0
echo "minute rss_kb threads fds cpu_%"
: >"$E2E_DIR/samples"
while [ "$(now_ms)" -lt "$end" ]; do
    alive "$GAME_PID" || { echo "the game ended during the soak" >&2; exit 1; }
    key "${keys[RANDOM % ${#keys[@]}]}"
    rounds=$((rounds + 1))
    # Now and then: a new level (after a game over it starts the level again), a pause, a second
    # start that asks the running copy to come forward.
    case $((rounds % 97)) in
    0) click_start ;;
    31) click_pause && sleep 0.3 && click_pause ;;
    63) "$BRIKKA" >/dev/null 2>&1 ;;
    esac
    sleep "0.0$((RANDOM % 9 + 1))"
    if [ "$(now_ms)" -ge "$next" ]; then
        ticks=$(cpu_ticks "$GAME_PID")
        line="$(sample "$GAME_PID")"
        share=$(awk -v t=$((ticks - last_ticks)) -v hz="$ticks_per_s" 'BEGIN { printf "%.1f", 100 * t / hz / 30 }')
        echo "$(awk -v m="$((minutes * 60000 - end + $(now_ms)))" 'BEGIN { printf "%.1f", m / 60000 }') $line $share" |
            tee -a "$E2E_DIR/samples"
        last_ticks=$ticks
        next=$((next + 30000))
    fi
done
# Flat: the largest figure of the second half no more than the first of it (memory within 2 %).
awk '{ row[NR] = $0 } END {
    half = int(NR / 2) + 1; split(row[half], first, " ")
    rss = first[2]; threads = first[3]; fds = first[4]
    for (i = half; i <= NR; i++) { split(row[i], r, " ")
        if (r[2] > maxrss) maxrss = r[2]; if (r[3] > maxthreads) maxthreads = r[3]; if (r[4] > maxfds) maxfds = r[4] }
    printf "second half: rss %d to at most %d kB, threads %d to at most %d, fds %d to at most %d: %s\n",
        rss, maxrss, threads, maxthreads, fds, maxfds,
        (maxrss <= rss * 1.02 && maxthreads <= threads && maxfds <= fds) ? "flat" : "GROWING"
}' "$E2E_DIR/samples"
end_game "$GAME_PID"
