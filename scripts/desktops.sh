# SPDX-License-Identifier: MIT
# The desktops players run, for the tests of the real program, each started on its own and
# stopped again with everything it started:
#   mutter_start / mutter_stop   GNOME's window manager (mutter 43 or 48) headless, with a virtual
#                                monitor of 1024 x 768, its own D-Bus session and private runtime
#                                directory, XWayland inside it
#   kwin_start / kwin_stop       KDE's window manager (KWin 5.27 or 6 on X11) on an Xvfb of its own
#   weston_start / weston_stop   weston in an Xvfb of its own: its native Wayland windows then
#                                take clicks from xdotool
# Each start function returns false, with the reason in DESKTOP_PROBLEM, when the desktop did not
# come up; the stop functions may be called in any case.

# shellcheck source=scripts/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# desktop_wait timeout_ms command...: true as soon as the command succeeds.
desktop_wait() {
    local deadline=$(($(date +%s%3N) + $1))
    shift
    until "$@"; do
        [ "$(date +%s%3N)" -ge "$deadline" ] && return 1
        sleep 0.05
    done
}

# mutter_start: exports MUTTER_DISPLAY and MUTTER_XAUTHORITY (XWayland), MUTTER_WAYLAND (the
# Wayland socket's full path) and MUTTER_BUS (its D-Bus session).
mutter_start() {
    MUTTER_DIR="$(mktemp -d /tmp/brikka-mutter.XXXXXX)"
    mkdir -m 700 "$MUTTER_DIR/runtime"
    MUTTER_PIDS=()
    dbus-daemon --session --nofork --nopidfile --print-address=3 \
        3>"$MUTTER_DIR/bus" >/dev/null 2>"$MUTTER_DIR/dbus.log" &
    MUTTER_PIDS+=($!)
    if ! desktop_wait 10000 test -s "$MUTTER_DIR/bus"; then
        DESKTOP_PROBLEM="no D-Bus session"
        return 1
    fi
    MUTTER_BUS="$(head -1 "$MUTTER_DIR/bus")"
    env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY XDG_RUNTIME_DIR="$MUTTER_DIR/runtime" \
        DBUS_SESSION_BUS_ADDRESS="$MUTTER_BUS" \
        mutter --headless --wayland --virtual-monitor 1024x768 --wayland-display=wayland-brikka \
        >"$MUTTER_DIR/mutter.log" 2>&1 &
    MUTTER_PIDS+=($!)
    MUTTER_PID=$!
    mutter_x11_named() { grep -q 'Using public X11 display' "$MUTTER_DIR/mutter.log"; }
    if ! desktop_wait 30000 mutter_x11_named; then
        DESKTOP_PROBLEM="mutter did not start: $(tail -3 "$MUTTER_DIR/mutter.log")"
        return 1
    fi
    MUTTER_DISPLAY="$(sed -n 's/.*Using public X11 display \(:[0-9]*\),.*/\1/p' "$MUTTER_DIR/mutter.log" | head -1)"
    MUTTER_WAYLAND="$MUTTER_DIR/runtime/wayland-brikka"
    MUTTER_XAUTHORITY="$(ls "$MUTTER_DIR"/runtime/.mutter-Xwaylandauth.* 2>/dev/null | head -1)"
    # XWayland starts with its first client; the window manager has announced itself then.
    mutter_ready() {
        DISPLAY="$MUTTER_DISPLAY" XAUTHORITY="$MUTTER_XAUTHORITY" \
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
    }
    if ! desktop_wait 30000 mutter_ready; then
        DESKTOP_PROBLEM="XWayland of mutter did not answer on $MUTTER_DISPLAY"
        return 1
    fi
    export MUTTER_DISPLAY MUTTER_XAUTHORITY MUTTER_WAYLAND MUTTER_BUS
}

mutter_stop() {
    desktop_stop_pids "${MUTTER_PIDS[@]:-}"
    MUTTER_PIDS=()
    [ -n "${MUTTER_DIR:-}" ] && rm -rf "$MUTTER_DIR"
    return 0
}

# kwin_start: exports KWIN_DISPLAY, an Xvfb of its own managed by kwin_x11. Without compositing:
# it draws nothing the tests need and costs a core.
kwin_start() {
    KWIN_DIR="$(mktemp -d /tmp/brikka-kwin.XXXXXX)"
    mkdir -m 700 "$KWIN_DIR/runtime"
    KWIN_PIDS=()
    desktop_own_xvfb "$KWIN_DIR"
    KWIN_PIDS+=("$DESKTOP_XVFB_PID")
    KWIN_DISPLAY=$DESKTOP_XVFB_DISPLAY
    [ -n "$KWIN_DISPLAY" ] || return 1
    dbus-daemon --session --nofork --nopidfile --print-address=3 \
        3>"$KWIN_DIR/bus" >/dev/null 2>"$KWIN_DIR/dbus.log" &
    KWIN_PIDS+=($!)
    desktop_wait 10000 test -s "$KWIN_DIR/bus" || { DESKTOP_PROBLEM="no D-Bus session"; return 1; }
    kwin_ready() {
        DISPLAY="$KWIN_DISPLAY" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
    }
    # announced_or_ended: kwin_x11 manages the display, or has given up.
    announced_or_ended() { kwin_ready || desktop_gone "$KWIN_PID"; }
    # KWin 6.3 at times ends at once, saying it cannot connect to a display that answers everyone
    # else just before and after: such a start is made again, three times at most.
    local try
    for try in 1 2 3; do
        DISPLAY="$KWIN_DISPLAY" XDG_RUNTIME_DIR="$KWIN_DIR/runtime" KWIN_COMPOSE=N \
            DBUS_SESSION_BUS_ADDRESS="$(head -1 "$KWIN_DIR/bus")" \
            kwin_x11 >>"$KWIN_DIR/kwin.log" 2>&1 &
        KWIN_PID=$!
        KWIN_PIDS+=("$KWIN_PID")
        desktop_wait 30000 announced_or_ended
        kwin_ready && break
        desktop_gone "$KWIN_PID" || break
        echo "kwin_x11 ended before it managed $KWIN_DISPLAY (start $try): $(tail -2 "$KWIN_DIR/kwin.log")" >&2
    done
    if ! kwin_ready; then
        DESKTOP_PROBLEM="kwin_x11 did not start: $(tail -3 "$KWIN_DIR/kwin.log")"
        return 1
    fi
    export KWIN_DISPLAY
}

kwin_stop() {
    desktop_stop_pids "${KWIN_PIDS[@]:-}"
    KWIN_PIDS=()
    [ -n "${KWIN_DIR:-}" ] && rm -rf "$KWIN_DIR"
    return 0
}

# weston_start: weston with a 1024 x 768 output in the one window of an Xvfb of its own, with no
# window manager: a place on that X screen is the same place on weston's output, and xdotool's
# clicks there reach weston's native Wayland windows. Exports WESTON_WAYLAND (the socket's full
# path) and WESTON_X (the X display).
weston_start() {
    WESTON_DIR="$(mktemp -d /tmp/brikka-weston.XXXXXX)"
    mkdir -m 700 "$WESTON_DIR/runtime"
    WESTON_PIDS=()
    desktop_own_xvfb "$WESTON_DIR"
    WESTON_PIDS+=("$DESKTOP_XVFB_PID")
    WESTON_X=$DESKTOP_XVFB_DISPLAY
    [ -n "$WESTON_X" ] || return 1
    DISPLAY="$WESTON_X" XDG_RUNTIME_DIR="$WESTON_DIR/runtime" weston --backend=x11-backend.so \
        --socket=wayland-brikka --width=1024 --height=768 --idle-time=0 --no-config \
        >"$WESTON_DIR/weston.log" 2>&1 &
    WESTON_PIDS+=($!)
    WESTON_WAYLAND="$WESTON_DIR/runtime/wayland-brikka"
    weston_ready() {
        [ -S "$WESTON_WAYLAND" ] &&
            DISPLAY="$WESTON_X" xwininfo -root -tree 2>/dev/null | grep -q '"Weston Compositor'
    }
    if ! desktop_wait 30000 weston_ready; then
        DESKTOP_PROBLEM="weston did not start: $(tail -3 "$WESTON_DIR/weston.log")"
        return 1
    fi
    export WESTON_WAYLAND WESTON_X
}

weston_stop() {
    desktop_stop_pids "${WESTON_PIDS[@]:-}"
    WESTON_PIDS=()
    [ -n "${WESTON_DIR:-}" ] && rm -rf "$WESTON_DIR"
    return 0
}

# desktop_own_xvfb dir: a 1024 x 768 Xvfb of its own on a free display from 150 on, its log in
# dir. DESKTOP_XVFB_PID is its pid; DESKTOP_XVFB_DISPLAY its display once it listens, else empty
# (and DESKTOP_PROBLEM says why).
desktop_own_xvfb() {
    if xvfb_start 150 1024x768x24 "$1/xvfb.log"; then
        DESKTOP_XVFB_DISPLAY=$XVFB_DISPLAY
    else
        DESKTOP_PROBLEM="no Xvfb came up: $(tail -3 "$1/xvfb.log")"
        DESKTOP_XVFB_DISPLAY=
    fi
    DESKTOP_XVFB_PID=$XVFB_PID
}

# desktop_stop_pids pid...: SIGTERM, then SIGKILL for any still there after five seconds.
desktop_stop_pids() {
    local pid
    for pid in "$@"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null
    done
    for pid in "$@"; do
        [ -n "$pid" ] || continue
        desktop_wait 5000 desktop_gone "$pid" || kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    return 0
}

desktop_gone() {
    ! kill -0 "$1" 2>/dev/null || [ "$(ps -o stat= -p "$1" 2>/dev/null | cut -c1)" = Z ]
}
