#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The sound library's settings file in the player's home, as a careless or hostile setup leaves
# it. The library would read a link to /dev/zero for ever (a core burnt) and wait for ever on a
# FIFO (silence): such a file is not read, a line names it, the cues are heard, the game idles at
# about no CPU and Exit ends it. A good settings file, reached through a link, is still read.
source "$(dirname "$0")/lib.sh"

TICKS=$(getconf CLK_TCK)

# cpu_ticks pid: the process's user and system time so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# check_home what home [env(1) arguments...]: with HOME=home the welcome cue is heard, the game
# spends less than a quarter of 4 s of idling on the CPU, and Exit ends it with status 0.
check_home() {
    local what=$1 home=$2
    shift 2
    record_start "$E2E_DIR/welcome.raw"
    start_env "$E2E_DIR/settings.log" "$@" HOME="$home"
    heard() { above "$(rms "$E2E_DIR/welcome.raw")" 0.001; }
    wait_until 15000 heard || fail "$what: no cue heard"
    record_stop
    wait_until 10000 has_window "$GAME_PID" || fail "$what: no window"
    local before after spent
    before=$(cpu_ticks "$GAME_PID")
    sleep 4 # the window of time measured, not a wait for anything
    after=$(cpu_ticks "$GAME_PID")
    spent=$((after - before))
    [ "$spent" -lt "$TICKS" ] ||
        fail "$what: the game spent $spent of $((TICKS * 4)) clock ticks of idling on the CPU"
    click_exit
    wait_until 10000 ended "$GAME_PID" || fail "$what: Exit did not end the game"
    wait "$GAME_PID" || fail "$what: Exit ended the game with status $?"
    echo "ok: $what: cues heard, $spent clock ticks in 4 s of idling, Exit works"
}

# Each bad case: what, the file in the home to spoil, and how.
while IFS='|' read -r what file how; do
    home="$E2E_DIR/home-${file//\//-}-$how"
    mkdir -p "$home/.config/pulse/client.conf.d" "$home/.pulse"
    : >"$home/.config/pulse/client.conf"
    rm -f "$home/$file"
    case $how in
        zero) ln -s /dev/zero "$home/$file" ;;
        fifo) mkfifo "$home/$file" ;;
    esac
    check_home "$what" "$home"
    grep -qx "brikka: $home/$file is not a regular file of a sane size; .*" \
        "$E2E_DIR/settings.log" || fail "$what: the line was: $(cat "$E2E_DIR/settings.log")"
done <<'CASES'
a link to /dev/zero|.config/pulse/client.conf|zero
a FIFO|.config/pulse/client.conf|fifo
a link to /dev/zero in the older place|.pulse/client.conf|zero
an addition that links to /dev/zero|.config/pulse/client.conf.d/zero.conf|zero
CASES

# A good file, a link to a regular one, is what names the sound server: heard only if it is read.
home="$E2E_DIR/home-good"
mkdir -p "$home/.config/pulse"
echo "default-server = $PULSE_SERVER" >"$home/settings"
ln -s ../../settings "$home/.config/pulse/client.conf"
check_home "a good settings file" "$home" -u PULSE_SERVER
[ -s "$E2E_DIR/settings.log" ] && fail "a good settings file: the game said: $(cat "$E2E_DIR/settings.log")"
exit 0
