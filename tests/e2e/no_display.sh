#!/usr/bin/env bash
# Without a display the program says so in one line and fails, instead of aborting in Qt.
BRIKKA="${BRIKKA:?path of the brikka executable}"
err="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$BRIKKA" 2>&1 >/dev/null)"
status=$?
if [ "$status" = 0 ] || [ "$status" -ge 124 ]; then
    echo "FAIL: status $status" >&2
    exit 1
fi
if [ "$(printf '%s\n' "$err" | wc -l)" != 1 ] || ! grep -q 'graphical display' <<<"$err"; then
    echo "FAIL: message was: $err" >&2
    exit 1
fi
echo "ok: status $status: $err"
