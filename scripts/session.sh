# SPDX-License-Identifier: MIT
# A desktop session for the tests of the real program: Xvfb, openbox and a PulseAudio server
# whose only output is a null sink that can be recorded. Source this file, then call
# session_start; session_stop ends everything it started.

# shellcheck source=scripts/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

session_start() {
    BRIKKA_SESSION_DIR="$(mktemp -d /tmp/brikka-session.XXXXXX)"
    export XDG_RUNTIME_DIR="$BRIKKA_SESSION_DIR/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    BRIKKA_SESSION_PIDS=()

    # Display: the first free number from 90 on.
    local i
    if ! xvfb_start 90 1280x1024x24 "$BRIKKA_SESSION_DIR/xvfb.log"; then
        echo "no display for the tests: $(tail -3 "$BRIKKA_SESSION_DIR/xvfb.log")" >&2
        return 1
    fi
    BRIKKA_SESSION_PIDS+=("$XVFB_PID")
    export DISPLAY="$XVFB_DISPLAY"
    openbox >"$BRIKKA_SESSION_DIR/openbox.log" 2>&1 &
    BRIKKA_SESSION_PIDS+=($!)

    # Sound: a private PulseAudio server with a null sink as its default output.
    pulse_server_start "$BRIKKA_SESSION_DIR/pulse.socket" "$BRIKKA_SESSION_DIR/pulse.log"
    BRIKKA_SESSION_PIDS+=("$PULSE_SERVER_PID")
    export PULSE_SERVER="unix:$BRIKKA_SESSION_DIR/pulse.socket"
    export PULSE_SINK=brikka_null
    # Openbox manages windows once it has announced itself on the root window.
    for i in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
}

# session_unless_given: a session as session_start makes it, unless DISPLAY and PULSE_SERVER
# name one already; session_stop then leaves that one alone.
session_unless_given() {
    if [ -z "${DISPLAY:-}" ] || [ -z "${PULSE_SERVER:-}" ]; then
        session_start
    fi
}

# pulse_server_start socket log [sink options]: a PulseAudio server of its own on the socket,
# whose only output is the null sink brikka_null (record it at brikka_null.monitor), with the
# options given (norewinds=1: a sink that cannot take back what it rendered, as Bluetooth's).
# Returns once the server answers, with its pid in PULSE_SERVER_PID; false if it never answered.
pulse_server_start() {
    local socket=$1 log=$2 options=${3:-} i
    # No D-Bus for it: on a bus shared with another server (an autolaunched one, say) only the
    # first may take PulseAudio's name, and the second would end at once.
    DBUS_SESSION_BUS_ADDRESS="unix:path=${socket}.no-bus" \
    pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit=yes --use-pid-file=no \
        --disable-shm=yes -n \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$socket" \
        --load="module-null-sink sink_name=brikka_null${options:+ $options}" \
        --load="module-always-sink" \
        >"$log" 2>&1 &
    PULSE_SERVER_PID=$!
    for i in $(seq 1 200); do
        if PULSE_SERVER="unix:$socket" pactl info >/dev/null 2>&1; then
            PULSE_SERVER="unix:$socket" pactl set-default-sink brikka_null >/dev/null 2>&1 || true
            return 0
        fi
        kill -0 "$PULSE_SERVER_PID" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

session_stop() {
    local pid
    for pid in "${BRIKKA_SESSION_PIDS[@]:-}"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    for pid in "${BRIKKA_SESSION_PIDS[@]:-}"; do
        [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
    done
    [ -n "${BRIKKA_SESSION_DIR:-}" ] && rm -rf "$BRIKKA_SESSION_DIR"
    return 0
}
