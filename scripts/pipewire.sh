# SPDX-License-Identifier: MIT
# A PipeWire sound server of its own, as most desktops now run it: pipewire, wireplumber and
# pipewire-pulse (the PulseAudio service the game talks to), in a private runtime directory with
# their own D-Bus session, whose only output is the null sink brikka_null (record it at
# brikka_null.monitor, as on the PulseAudio server of scripts/session.sh). Source this file.
#
#   pipewire_start DIR     starts one in DIR (made if need be); PIPEWIRE_PULSE_SERVER is its
#                          address for PULSE_SERVER, PIPEWIRE_PULSE_PID the pid of pipewire-pulse
#                          and PIPEWIRE_PIDS every pid started. False when it did not come up.
#   pipewire_pulse_start   starts pipewire-pulse again (after it was killed), at the same address.
#   pipewire_stop          ends what the last pipewire_start started.

pipewire_start() {
    local dir=$1 i
    PIPEWIRE_DIR=$(cd "$(dirname "$dir")" 2>/dev/null && pwd)/$(basename "$dir")
    dir=$PIPEWIRE_DIR
    PIPEWIRE_PIDS=()
    mkdir -p "$dir/runtime" "$dir/config/pipewire/pipewire.conf.d" \
        "$dir/config/wireplumber/main.lua.d" "$dir/config/wireplumber/bluetooth.lua.d" \
        "$dir/config/wireplumber/wireplumber.conf.d" "$dir/state"
    chmod 700 "$dir/runtime"
    cat >"$dir/config/pipewire/pipewire.conf.d/brikka-null-sink.conf" <<'EOF'
context.objects = [
    { factory = adapter
        args = {
            factory.name     = support.null-audio-sink
            node.name        = brikka_null
            node.description = "Brikka test output"
            media.class      = Audio/Sink
            audio.position   = [ FL FR ]
            priority.session = 2000
            object.linger    = true
        }
    }
]
EOF
    # No devices of the machine: the null sink is the only output. WirePlumber 0.4 (Debian 12)
    # reads its settings from Lua files; 0.5 (Debian 13) from the features of its profile, and
    # each ignores the other's.
    cat >"$dir/config/wireplumber/wireplumber.conf.d/90-brikka-no-devices.conf" <<'EOF'
wireplumber.profiles = {
    main = {
        hardware.audio = disabled
        hardware.bluetooth = disabled
        hardware.video-capture = disabled
        monitor.alsa = disabled
        monitor.alsa-midi = disabled
        monitor.bluez = disabled
        monitor.bluez-midi = disabled
        monitor.v4l2 = disabled
        monitor.libcamera = disabled
    }
}
EOF
    cat >"$dir/config/wireplumber/main.lua.d/90-brikka-no-devices.lua" <<'EOF'
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
EOF
    echo 'bluez_monitor.enabled = false' \
        >"$dir/config/wireplumber/bluetooth.lua.d/90-brikka-no-devices.lua"

    dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/runtime/bus" \
        >"$dir/dbus.log" 2>&1 &
    PIPEWIRE_PIDS+=($!)
    for i in $(seq 1 100); do
        [ -S "$dir/runtime/bus" ] && break
        sleep 0.02
    done
    pipewire_env pipewire >"$dir/pipewire.log" 2>&1 &
    PIPEWIRE_PIDS+=($!)
    for i in $(seq 1 200); do
        [ -S "$dir/runtime/pipewire-0" ] && break
        sleep 0.02
    done
    pipewire_env wireplumber >"$dir/wireplumber.log" 2>&1 &
    PIPEWIRE_PIDS+=($!)
    pipewire_pulse_start
}

# pipewire_env command...: runs the command as one of the three: everything they read and write
# stays in PIPEWIRE_DIR; no display, no other session's bus or sound server. Always started in
# the background, where it becomes the command: $! is the command's own pid, to measure and end.
pipewire_env() {
    local dir=$PIPEWIRE_DIR
    exec env -u DISPLAY -u WAYLAND_DISPLAY -u PULSE_SERVER -u PULSE_SINK -u PULSE_COOKIE \
        XDG_RUNTIME_DIR="$dir/runtime" PIPEWIRE_RUNTIME_DIR="$dir/runtime" \
        PULSE_RUNTIME_PATH="$dir/runtime/pulse" XDG_CONFIG_HOME="$dir/config" \
        XDG_STATE_HOME="$dir/state" DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/runtime/bus" "$@"
}

# pipewire_pulse_start: (again) the PulseAudio service of the last pipewire_start, after the one
# before was killed; the same address. False when it did not come up.
pipewire_pulse_start() {
    local dir=$PIPEWIRE_DIR i
    pipewire_env pipewire-pulse >>"$dir/pipewire-pulse.log" 2>&1 &
    PIPEWIRE_PULSE_PID=$!
    PIPEWIRE_PIDS+=("$PIPEWIRE_PULSE_PID")
    PIPEWIRE_PULSE_SERVER="unix:$dir/runtime/pulse/native"

    # Up once the PulseAudio service answers and the session manager has made the null sink the
    # default output.
    for i in $(seq 1 300); do
        if PULSE_SERVER="$PIPEWIRE_PULSE_SERVER" pactl info 2>/dev/null |
            grep -q '^Default Sink: brikka_null$'; then
            return 0
        fi
        kill -0 "$PIPEWIRE_PULSE_PID" 2>/dev/null || break
        sleep 0.05
    done
    echo "PipeWire did not come up; its logs are in $dir" >&2
    return 1
}

pipewire_stop() {
    local pid
    for pid in "${PIPEWIRE_PIDS[@]:-}"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null
    done
    for pid in "${PIPEWIRE_PIDS[@]:-}"; do
        [ -n "$pid" ] && wait "$pid" 2>/dev/null
    done
    PIPEWIRE_PIDS=()
    return 0
}
