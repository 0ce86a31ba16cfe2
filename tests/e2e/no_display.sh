#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every display the game cannot use ends it with one line of its own and status 1, never with an
# abort and Qt's text: no display at all, one that cannot be reached or makes no sense, a window
# system that does not exist, and one without a screen, which only the tests may ask for.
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

# None of the refused copies left anything behind that keeps a real start from showing its window.
start_game
wait_until 10000 has_window "$GAME_PID" || fail "no window after the refused starts"
end_game "$GAME_PID" || fail "the copy did not end cleanly"
echo "ok: only the tests run a copy without a screen; a real start still shows its window"
