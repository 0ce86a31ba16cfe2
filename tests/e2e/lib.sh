# SPDX-License-Identifier: MIT
# Helpers for the tests of the real program. Each test sources this file; everything it starts is
# ended again when the test ends, however it ends. Needs DISPLAY (Xvfb with a window manager) and
# PULSE_SERVER with the null sink brikka_null, as scripts/session.sh provides.
set -uo pipefail

BRIKKA="${BRIKKA:?path of the brikka executable}"
# The sound server's module, which the game loads from beside its executable: a copy of the game
# that is to sound takes it along.
SOUND_MODULE="$(dirname "$BRIKKA")/brikka-sound.so"
RAWCLIENT="${RAWCLIENT:-}"
E2E_DIR="$(mktemp -d /tmp/brikka-e2e.XXXXXX)"
E2E_PIDS=()
# A runtime directory of our own: no lock or socket of another test or of a real game is seen.
export XDG_RUNTIME_DIR="$E2E_DIR/runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
SOCKET="$XDG_RUNTIME_DIR/brikka.socket"

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]:-}"; do
        [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    done
    for pid in "${E2E_PIDS[@]:-}"; do
        [ -n "$pid" ] && wait "$pid" 2>/dev/null
    done
    chmod -R u+rwx "$E2E_DIR" 2>/dev/null
    rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if [ -z "${DISPLAY:-}" ] || [ -z "${PULSE_SERVER:-}" ]; then
    echo "needs DISPLAY and PULSE_SERVER: run through scripts/test.sh or scripts/session.sh" >&2
    exit 1
fi

now_ms() { date +%s%3N; }

# start_game [executable]: starts a copy in the background; its pid is in GAME_PID.
start_game() {
    local exe="${1:-$BRIKKA}"
    "$exe" >>"$E2E_DIR/game.log" 2>&1 &
    GAME_PID=$!
    E2E_PIDS+=("$GAME_PID")
}

alive() { kill -0 "$1" 2>/dev/null; }

# wait_exit pid timeout_ms: true when the process has ended within the time.
wait_exit() {
    local pid=$1 deadline=$(($(now_ms) + $2))
    while alive "$pid"; do
        # A zombie has ended too; reap it.
        if [ "$(ps -o stat= -p "$pid" 2>/dev/null | cut -c1)" = "Z" ]; then
            wait "$pid" 2>/dev/null
            return 0
        fi
        [ "$(now_ms)" -ge "$deadline" ] && return 1
        sleep 0.02
    done
    wait "$pid" 2>/dev/null
    return 0
}

# game_windows: the ids of the mapped game windows (caption " BRIKKA"). Not the frames that mutter
# 48 draws around X11 windows in a program of its own: they carry the title too, and name the
# window they frame in _MUTTER_FRAME_FOR.
game_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name '^ BRIKKA$' 2>/dev/null); do
        xprop -id "$id" _MUTTER_FRAME_FOR 2>/dev/null | grep -q 'window id' || echo "$id"
    done
}

# wait_window timeout_ms: the id of the one game window in WINDOW, once it is mapped.
wait_window() {
    local deadline=$(($(now_ms) + $1))
    WINDOW=""
    while [ "$(now_ms)" -lt "$deadline" ]; do
        WINDOW="$(game_windows | head -1)"
        [ -n "$WINDOW" ] && return 0
        sleep 0.02
    done
    return 1
}

map_state() { xwininfo -id "$1" 2>/dev/null | awk '/Map State:/ {print $3}'; }

# The places of the window's controls and of the playfield's cells, in pixels, as the game's own
# control table and cell geometry give them (tests/e2e/places.cpp); read once.
PLACES_TOOL="${PLACES_TOOL:-${BRIKKA_BUILD:-$(dirname "$BRIKKA")/..}/tests/e2e/e2e_places}"
PLACES="$("$PLACES_TOOL")" || fail "cannot read the window's places from $PLACES_TOOL"

# cue_file NAME: the file name of one of the game's cues (Goodbye, FallStep, ...); cue_files: all of
# them.
cue_file() { awk -v name="$1" '$1 == "cue" && $2 == name {print $3}' <<<"$PLACES"; }
cue_files() { awk '$1 == "cue" {print $3}' <<<"$PLACES"; }

# place name: "left top width height border" of a control on the window, in pixels of its drawing
# area.
place() { awk -v name="$1" '$1 == "control" && $2 == name {print $3, $4, $5, $6, $7}' <<<"$PLACES"; }

# click name: clicks the middle of a control of the window.
click() {
    local left top width height
    read -r left top width height _ <<<"$(place "$1")"
    [ -n "$left" ] || fail "the window has no control $1"
    xdotool mousemove --window "$WINDOW" $((left + width / 2)) $((top + height / 2)) click 1
}
click_start() { click startLevelButton; }
click_pause() { click pauseButton; }
click_exit() { click exitButton; }

key() { xdotool key --delay 0 "$@"; }

# filled_cells png: "row column" of every playfield cell that is not empty in the screenshot,
# looked at in the middle of its square. The playfield's drawing area starts inside its border.
filled_cells() {
    convert "$1" -depth 8 txt:- | awk '
        NR == FNR {
            if ($1 == "control" && $2 == "playfield") { left = $3 + $7; top = $4 + $7 }
            if ($1 == "column") middle_x[$2] = $3
            if ($1 == "row") middle_y[$2] = $3
            next
        }
        !mapped {
            for (c in middle_x) col[left + middle_x[c]] = c
            for (r in middle_y) row[top + middle_y[r]] = r
            mapped = 1
        }
        FNR > 1 {
            split($1, xy, "[,:]")
            x = xy[1]; y = xy[2]
            if ((x in col) && (y in row) && $3 != "#FFFF00") print row[y], col[x]
        }' <(printf '%s\n' "$PLACES") -
}

screenshot() { import -window "$WINDOW" "$1"; }

# board_cells: the playfield's filled cells as they are on the screen now.
board_cells() {
    screenshot "$E2E_DIR/board.png" && filled_cells "$E2E_DIR/board.png"
}

# wait_board timeout_ms test-command...: true once the command, given the board's cells on its
# input, succeeds.
wait_board() {
    local deadline=$(($(now_ms) + $1))
    shift
    while [ "$(now_ms)" -lt "$deadline" ]; do
        board_cells | "$@" && return 0
        sleep 0.05
    done
    return 1
}

# wait_brick timeout_ms: true once a brick shows on the playfield.
wait_brick() { wait_board "$1" grep -q .; }

# wait_board_change timeout_ms: true once the playfield differs from how it looks now; play
# goes on.
wait_board_change() {
    board_cells >"$E2E_DIR/board.before"
    wait_board "$1" sh -c "! cmp -s - '$E2E_DIR/board.before'"
}

# record_start file / record_stop: the sound that reaches the null sink, as raw 16-bit mono. The
# monitor of an idle null sink gives no samples at all. While this low-latency recorder is
# attached the sink renders in small blocks; without one it renders two seconds at a time and a
# sound arrives that late. Returns once the recorder is attached.
record_start() {
    parec -d brikka_null.monitor --format=s16le --rate=22050 --channels=1 --latency-msec=20 \
        >"$1" 2>/dev/null &
    RECORD_PID=$!
    E2E_PIDS+=("$RECORD_PID")
    local deadline=$(($(now_ms) + 10000))
    until pactl list short source-outputs 2>/dev/null | grep -q .; do
        [ "$(now_ms)" -ge "$deadline" ] && break
        sleep 0.02
    done
}
record_stop() {
    kill "$RECORD_PID" 2>/dev/null
    wait "$RECORD_PID" 2>/dev/null
}

# sox_stat file label [sox effects...]: one figure of sox's statistics of a recording, after the
# effects; 0 for an empty recording.
sox_stat() {
    local file=$1 label=$2
    shift 2
    if [ ! -s "$file" ]; then
        echo 0
        return
    fi
    sox -t raw -r 22050 -e signed -b 16 -c 1 "$file" -n "$@" stat 2>&1 |
        awk -v label="$label" 'index($0, label) == 1 {print $NF}'
}

# rms file [sox effects...]: the RMS amplitude (0..1) of a recording, after the effects.
rms() { sox_stat "$1" "RMS     amplitude" "${@:2}"; }

# peak file [sox effects...]: the largest amplitude (0..1) of a recording, after the effects.
peak() { sox_stat "$1" "Maximum amplitude" "${@:2}"; }

# above a b: true when the decimal a is greater than b.
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# wait_until timeout_ms command...: true as soon as the command succeeds, false when the time is
# up first.
wait_until() {
    local deadline=$(($(now_ms) + $1))
    shift
    until "$@"; do
        [ "$(now_ms)" -ge "$deadline" ] && return 1
        sleep 0.02
    done
    return 0
}

# start_env log [NAME=value ...]: like start_game, with the environment changed as env(1) does it
# and stderr kept in log. The pid is in GAME_PID.
start_env() {
    local log=$1
    shift
    env "$@" "$BRIKKA" >/dev/null 2>"$log" &
    GAME_PID=$!
    E2E_PIDS+=("$GAME_PID")
}

# has_window pid: true when the process has a mapped game window; its id is then in WINDOW.
has_window() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = " BRIKKA" ]; then
            WINDOW=$id
            return 0
        fi
    done
    return 1
}

# ended pid: true once the process has ended (a zombie counts); `wait pid` then gives its status.
ended() {
    ! alive "$1" || [ "$(ps -o stat= -p "$1" 2>/dev/null | cut -c1)" = Z ]
}

# end_game pid: ends a copy with SIGTERM and waits for it; its exit status is the result.
end_game() {
    kill -TERM "$1" 2>/dev/null
    wait_until 10000 ended "$1" || return 99
    wait "$1" 2>/dev/null
}

# ---- The desktops players run (scripts/desktops.sh starts them).

# app_id: the id that names the game to the desktop, as the build was configured.
app_id() { sed -n 's/^BRIKKA_APP_ID:[A-Z]*=//p' "${BRIKKA_BUILD:?}/CMakeCache.txt"; }

# x11_id decimal: the window id as xprop prints it.
x11_id() { printf '0x%x' "$1"; }

# game_focused: keys go to the game now: the X input focus is on its window. The window manager
# names a window active as it asks it to take the focus (WM_TAKE_FOCUS), a moment before the
# window takes it; a key sent in between goes elsewhere.
game_focused() { [ "$(xdotool getwindowfocus 2>/dev/null || echo 0)" = "$((WINDOW))" ]; }

# active_window / top_window: the window the window manager calls active, and the one it stacks
# on top of all others, as xprop prints them (while a native Wayland window has the focus: 0x0
# under mutter 43, a 1 x 1 window of mutter's own under mutter 48).
active_window() { xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | awk '{print $NF}'; }
top_window() { xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | awk '{print $NF}'; }

# in_front window: true when it is the active window and on top.
in_front() { [ "$(active_window)" = "$1" ] && [ "$(top_window)" = "$1" ]; }

# other_window_start: another program's window on the current X display, its id in OTHER.
other_window_start() {
    QT_QPA_PLATFORM=xcb "${OTHERWINDOW:?}" >/dev/null 2>&1 &
    local pid=$!
    E2E_PIDS+=("$pid")
    other_shown() {
        OTHER="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)"
        [ -n "$OTHER" ]
    }
    wait_until 20000 other_shown || return 1
    OTHER="$(x11_id "$OTHER")"
}

# use_other_window: the player brings the other window forward, clicks into it and types there.
use_other_window() {
    xdotool windowactivate --sync "$OTHER" >/dev/null 2>&1
    wait_until 5000 in_front "$OTHER" || return 1
    xdotool mousemove --window "$OTHER" 100 30 click 1 && xdotool type --delay 5 "brikka" &&
        in_front "$OTHER"
}

# restored_ten_times id: ten times the player uses the other window and the game is started
# again; fails unless the window id comes to the front every time.
restored_ten_times() {
    local try restored=0
    for try in $(seq 1 10); do
        use_other_window || fail "try $try: the other window did not take the focus"
        second_start || fail "try $try: the second copy did not end with status 0"
        wait_until 5000 in_front "$1" && restored=$((restored + 1))
    done
    echo "restored after the player used another window: $restored of 10"
    [ "$restored" = 10 ] || fail "the first window came to the front only $restored times of 10"
}

# second_start [env(1) arguments...]: a later copy, which must end with status 0 within 10 s.
second_start() {
    start_env "$E2E_DIR/second.log" "$@"
    local second=$GAME_PID
    wait_until 10000 ended "$second" || return 1
    wait "$second"
}
