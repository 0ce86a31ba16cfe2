# A desktop session for the tests of the real program: Xvfb, openbox and a PulseAudio server
# whose only output is a null sink that can be recorded. Source this file, then call
# session_start; session_stop ends everything it started.

session_start() {
    BRIKKA_SESSION_DIR="$(mktemp -d /tmp/brikka-session.XXXXXX)"
    export XDG_RUNTIME_DIR="$BRIKKA_SESSION_DIR/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    BRIKKA_SESSION_PIDS=()

    # Display: the first free number from 90 on.
    local n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$BRIKKA_SESSION_DIR/xvfb.log" 2>&1 &
    BRIKKA_SESSION_PIDS+=($!)
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 100); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
    openbox >"$BRIKKA_SESSION_DIR/openbox.log" 2>&1 &
    BRIKKA_SESSION_PIDS+=($!)

    # Sound: a private PulseAudio server with a null sink as its default output.
    local socket="$BRIKKA_SESSION_DIR/pulse.socket"
    pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit=yes --use-pid-file=no \
        --disable-shm=yes -n \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$socket" \
        --load="module-null-sink sink_name=brikka_null" \
        --load="module-always-sink" \
        >"$BRIKKA_SESSION_DIR/pulse.log" 2>&1 &
    BRIKKA_SESSION_PIDS+=($!)
    export PULSE_SERVER="unix:$socket"
    export PULSE_SINK=brikka_null
    for i in $(seq 1 100); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    pactl set-default-sink brikka_null >/dev/null 2>&1 || true
    # Openbox takes a moment before it manages windows.
    sleep 0.5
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
