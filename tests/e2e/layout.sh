# SPDX-License-Identifier: MIT
# check_layout root prefix: the installed tree under root (a prefix, or a package's files) is laid
# out as Debian lays out its games, prefix being where the installation believes it lives
# (/usr for the package). Sets ENTRY to the desktop entry, under root.
check_layout() {
    local root=$1 prefix=$2 games="$1/games" lib="$1/lib/games/brikka" share="$1/share" size cue
    [ -x "$lib/brikka" ] || fail "no executable in lib/games/brikka"
    [ -f "$lib/brikka-sound.so" ] && [ ! -x "$lib/brikka-sound.so" ] ||
        fail "no sound module, or one that can be run, beside the installed executable"
    for cue in $(cue_files); do
        [ -s "$lib/$cue" ] || fail "$cue is not beside the installed executable"
    done
    [ -L "$games/brikka" ] || fail "games/brikka is no link"
    [ "$(readlink -f "$games/brikka")" = "$(readlink -f "$lib/brikka")" ] ||
        fail "games/brikka leads to $(readlink -f "$games/brikka")"
    case "$(readlink "$games/brikka")" in
        /*) fail "games/brikka is an absolute link" ;;
    esac

    for size in 16 22 24 32 48 64 128 256; do
        local png="$share/icons/hicolor/${size}x$size/apps/brikka.png"
        [ "$(identify -format '%m %wx%h' "$png" 2>/dev/null)" = "PNG ${size}x$size" ] ||
            fail "no ${size}x$size PNG icon"
    done
    [ -s "$share/icons/hicolor/scalable/apps/brikka.svg" ] || fail "no scalable icon"
    [ "$(zcat "$share/man/man6/brikka.6.gz" | grep -m1 '^\.TH ' | cut -d' ' -f1-3)" = ".TH BRIKKA 6" ] ||
        fail "no manual page in section 6"

    local entries=("$share"/applications/*.desktop)
    [ ${#entries[@]} = 1 ] && [ -s "${entries[0]}" ] || fail "not one desktop entry: ${entries[*]}"
    ENTRY="${entries[0]}"
    desktop-file-validate "$ENTRY" || fail "the desktop entry does not validate"
    [ "$(sed -n 's/^Exec=//p' "$ENTRY")" = "$prefix/games/brikka" ] ||
        fail "the entry runs '$(sed -n 's/^Exec=//p' "$ENTRY")', not $prefix/games/brikka"
    [ "$(sed -n 's/^Icon=//p' "$ENTRY")" = brikka ] || fail "the entry's icon is not the theme's brikka"
    # The desktop ties the window to its entry by the entry's name, the window's class and app id.
    local key
    for key in StartupNotify=true "StartupWMClass=$(app_id)" X-GNOME-SingleWindow=true; do
        grep -qx "$key" "$ENTRY" || fail "the entry does not say $key"
    done
    [ "$(basename "$ENTRY")" = "$(app_id).desktop" ] || fail "the entry is not $(app_id).desktop"

    # The metadata validates, together with the entry it names (validate-tree checks both).
    local id
    id="$(basename "$ENTRY" .desktop)"
    [ -s "$share/metainfo/$id.metainfo.xml" ] || fail "no AppStream metadata for $id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
        "$share/metainfo/$id.metainfo.xml" || fail "the metadata does not name $id.desktop"
    appstreamcli validate-tree --no-net "$root" >"$E2E_DIR/appstream.log" 2>&1 ||
        fail "the AppStream metadata does not validate: $(cat "$E2E_DIR/appstream.log")"
}

# start_from_entry command: runs the entry's command from another directory, as a desktop menu
# would, and waits for the window; then ends the game with Exit.
start_from_entry() {
    (cd / && exec "$1") >>"$E2E_DIR/game.log" 2>&1 &
    GAME_PID=$!
    E2E_PIDS+=("$GAME_PID")
    wait_window 10000 || fail "the installed game shows no window: $(tail -3 "$E2E_DIR/game.log")"
    [ "$(readlink "/proc/$GAME_PID/exe")" = "$(readlink -f "$1")" ] ||
        fail "the window belongs to $(readlink "/proc/$GAME_PID/exe"), not the installed game"
    # Its sound comes from the module beside it, loaded once the window shows.
    local module
    module="$(dirname "$(readlink -f "$1")")/brikka-sound.so"
    wait_until 10000 grep -qF "$module" "/proc/$GAME_PID/maps" ||
        fail "the installed game has not loaded $module: $(tail -3 "$E2E_DIR/game.log")"
    local class
    class="$(xprop -id "$WINDOW" WM_CLASS)"
    [ "$class" = "WM_CLASS(STRING) = \"$(app_id)\", \"$(app_id)\"" ] ||
        fail "the installed game's window class is not the entry's name: $class"
    click_exit
    wait_exit "$GAME_PID" 5000 || fail "the installed game did not end after Exit"
}
