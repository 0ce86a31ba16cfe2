# SPDX-License-Identifier: MIT
# An Xvfb of the tests' own. Source this file.
#
#   xvfb_start FIRST GEOMETRY LOG   starts Xvfb on the first display number from FIRST on that it
#                                   can listen on; XVFB_PID is its pid and XVFB_DISPLAY (":N") its
#                                   display once it listens. False when none came up.
#
# A number is passed over when its socket or lock is in /tmp, and also when another X server holds
# its abstract socket (one in a container or chroot, whose /tmp this machine does not show): that
# Xvfb cannot listen and ends, and the next number is tried. Xvfb names its display on a
# descriptor only once it listens, so the server that answers there is this one.

xvfb_start() {
    local n=$1 geometry=$2 log=$3 ready tries deadline
    ready="$(mktemp)"
    XVFB_PID=
    XVFB_DISPLAY=
    for tries in $(seq 1 20); do
        while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
        : >"$ready"
        Xvfb ":$n" -displayfd 3 -screen 0 "$geometry" -nolisten tcp 3>"$ready" >"$log" 2>&1 &
        XVFB_PID=$!
        deadline=$(($(date +%s%3N) + 20000))
        while ! grep -q . "$ready" && xvfb_alive "$XVFB_PID" &&
            [ "$(date +%s%3N)" -lt "$deadline" ]; do
            sleep 0.02
        done
        if grep -qx "$n" "$ready"; then
            XVFB_DISPLAY=":$n"
            rm -f "$ready"
            return 0
        fi
        kill -9 "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
        n=$((n + 1))
    done
    rm -f "$ready"
    return 1
}

# xvfb_alive pid: true while the process runs (a child that ended but was not waited for is not).
xvfb_alive() {
    kill -0 "$1" 2>/dev/null && [ "$(ps -o stat= -p "$1" 2>/dev/null | cut -c1)" != Z ]
}
