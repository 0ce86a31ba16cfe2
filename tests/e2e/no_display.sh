#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every display the game cannot use ends it with one line of its own and status 1, never with an
# abort and Qt's text: no display at all, one that cannot be reached or makes no sense, a window
# system that does not exist or cannot show the player a window, and one without a screen, which
# only the tests may ask for. Without Qt's Wayland support the line names the missing package;
# with an X server there is nothing to say.
source "$(dirname "$0")/lib.sh"

# expected text | env(1) arguments, one per line
cases=(
    "graphical display|-uDISPLAY|-uWAYLAND_DISPLAY|-uQT_QPA_PLATFORM"
    "\":98765\"|DISPLAY=:98765"
    "\"garbage\"|DISPLAY=garbage"
    "display|DISPLAY=:0?junk"
    "\"bogus\"|QT_QPA_PLATFORM=bogus"
    "display|-uDISPLAY|QT_QPA_PLATFORM=xcb"
    "\"offscreen\"|-uDISPLAY|QT_QPA_PLATFORM=offscreen"
    "\"minimal\"|QT_QPA_PLATFORM=minimal"
    # Window systems that show nothing on this screen, or only to a remote viewer, or take over
    # the console: none of them is started, so none holds the lock or listens anywhere.
    "\"vnc\"|QT_QPA_PLATFORM=vnc"
    "\"vnc:size=800x600\"|QT_QPA_PLATFORM=vnc:size=800x600"
    "\"vkkhrdisplay\"|QT_QPA_PLATFORM=vkkhrdisplay"
    "\"linuxfb\"|QT_QPA_PLATFORM=linuxfb"
    "\"eglfs\"|QT_QPA_PLATFORM=eglfs"
    "\"xcb;vnc\"|QT_QPA_PLATFORM=xcb;vnc"
)
# A newline in the display's name still makes one line.
cases+=("display|DISPLAY=:1"$'\n'"second line")
for entry in "${cases[@]}"; do
    IFS='|' read -r -d '' -a fields <<<"$entry"
    fields[-1]=${fields[-1]%$'\n'}
    expected=${fields[0]}
    err="$(env "${fields[@]:1}" timeout 20 "$BRIKKA" 2>&1 >/dev/null)"
    status=$?
    [ "$status" = 1 ] || fail "${fields[*]:1}: status $status: $err"
    [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "${fields[*]:1}: more than one line: $err"
    [[ "$err" == brikka:*"$expected"* ]] || fail "${fields[*]:1}: the line was: $err"
    echo "ok: ${fields[*]:1}: $err"
done

# The tests may ask for a window system without a screen; the copy then runs until told to end.
start_env "$E2E_DIR/headless.log" QT_QPA_PLATFORM=offscreen BRIKKA_ALLOW_HEADLESS=1
wait_until 10000 test -S "$SOCKET" || fail "the copy without a screen did not start"
end_game "$GAME_PID" || fail "the copy without a screen did not end cleanly"

# Qt's Wayland support hidden from the game (a mount namespace of its own, where this machine
# allows one): only WAYLAND_DISPLAY names the missing package; with DISPLAY too, in a GNOME
# Wayland session, the game shows its window through X11 and says nothing at all.
platforms="$(dirname "$(dpkg -L qt6-wayland 2>/dev/null | grep '/platforms/libqwayland-generic.so$')")"
mkdir "$E2E_DIR/platforms"
for plugin in "$platforms"/*.so; do
    case "$plugin" in */libqwayland-*) ;; *) cp "$plugin" "$E2E_DIR/platforms/" ;; esac
done
without_wayland() {
    unshare -m sh -c 'mount --bind "$0" "$1" && shift 2 && exec "$@"' \
        "$E2E_DIR/platforms" "$platforms" "$@"
}
if [ -d "$platforms" ] && without_wayland true 2>/dev/null; then
    err="$(env -u DISPLAY WAYLAND_DISPLAY=wayland-0 timeout 20 \
        unshare -m sh -c 'mount --bind "$0" "$1" && exec "$2"' \
        "$E2E_DIR/platforms" "$platforms" "$BRIKKA" 2>&1 >/dev/null)"
    status=$?
    [ "$status" = 1 ] && [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] && [[ "$err" == *qt6-wayland* ]] ||
        fail "without Qt's Wayland support: status $status: $err"
    echo "ok: without Qt's Wayland support: $err"
    env WAYLAND_DISPLAY=wayland-0 XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME \
        unshare -m sh -c 'mount --bind "$0" "$1" && exec "$2"' \
        "$E2E_DIR/platforms" "$platforms" "$BRIKKA" >/dev/null 2>"$E2E_DIR/quiet.log" &
    GAME_PID=$!
    E2E_PIDS+=("$GAME_PID")
    wait_until 10000 has_window "$GAME_PID" || fail "no window through X11: $(cat "$E2E_DIR/quiet.log")"
    end_game "$GAME_PID" || fail "the copy did not end cleanly"
    [ -s "$E2E_DIR/quiet.log" ] && fail "with an X server the game still said: $(cat "$E2E_DIR/quiet.log")"
    echo "ok: in a GNOME Wayland session without Qt's Wayland support: a window and not a word"
else
    echo "skipped: no mount namespace here to hide Qt's Wayland support in"
fi

# None of the refused copies left anything behind that keeps a real start from showing its window.
start_game
wait_until 10000 has_window "$GAME_PID" || fail "no window after the refused starts"
end_game "$GAME_PID" || fail "the copy did not end cleanly"
echo "ok: only the tests run a copy without a screen; a real start still shows its window"
