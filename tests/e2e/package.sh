#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package of this build: its name, the libraries it depends on, and its files laid out
# as Debian games are. Unpacked into a fresh root (nothing is installed on this machine), the
# desktop entry's command, taken into that root, starts the game.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/layout.sh"

build="${BRIKKA_BUILD:?build directory}"
(cd "$E2E_DIR" && cpack -G DEB --config "$build/CPackConfig.cmake") >"$E2E_DIR/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -5 "$E2E_DIR/cpack.log")"
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
deb="$E2E_DIR/brikka_${version}_$(dpkg --print-architecture).deb"
[ -n "$version" ] && [ -s "$deb" ] || fail "no $deb: $(ls "$E2E_DIR")"

# The dependencies are read from the executable: every package that holds a Qt library or the C
# library it links, under the name this release gives it (libqt6core6 on Debian 12,
# libqt6core6t64 on Debian 13).
depends="$(dpkg-deb -f "$deb" Depends)"
names=" $(echo "$depends" | sed 's/ *([^)]*)//g; s/,/ /g') "
executable="$build/shell/brikka"
needed=" $(objdump -p "$executable" | awk '$1 == "NEEDED" {print $2}' | tr '\n' ' ') "
linked="$(ldd "$executable" | awk '$1 ~ /^(libQt6[A-Za-z]*|libc)\.so/ {print $1, $3}' |
    while read -r name path; do [[ "$needed" == *" $name "* ]] && echo "$path"; done)"
[ "$(wc -l <<<"$linked")" -ge 4 ] || fail "ldd finds too few Qt libraries in $executable: $linked"
# holder path: the package that holds the library, under whichever of its names (with /usr or
# without, the link or its target) dpkg knows it by.
holder() {
    local real name
    real="$(readlink -f "$1")"
    for name in "$1" "$real" "${1#/usr}" "/usr${1#/usr}" "${real#/usr}" "/usr${real#/usr}"; do
        dpkg -S "$name" 2>/dev/null | sed 's/:.*//' | head -1 | grep . && return 0
    done
    return 1
}
for library in $linked; do
    holder="$(holder "$library")"
    [ -n "$holder" ] || fail "no package holds $library"
    [[ "$names" == *" $holder "* ]] || fail "the package does not depend on $holder ($library): $depends"
done
# The sound library, which only the sound module links, is a dependency as well.
pulse="$(holder "$(ldd "$build/shell/brikka-sound.so" | awk '$1 == "libpulse.so.0" {print $3}')")"
[ -n "$pulse" ] && [[ "$names" == *" $pulse "* ]] ||
    fail "the package does not depend on the sound library's package ($pulse): $depends"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"
# Native Wayland is a choice: Qt's support for it is suggested, and named when it is missing.
[[ "$(dpkg-deb -f "$deb" Suggests)" == *qt6-wayland* ]] || fail "the package does not suggest qt6-wayland"

root="$E2E_DIR/root"
dpkg-deb -x "$deb" "$root" || fail "the package does not unpack"
check_layout "$root/usr" /usr
[ -s "$root/usr/share/doc/brikka/copyright" ] || fail "no copyright file"
zcat "$root/usr/share/doc/brikka/changelog.gz" | head -1 | grep -q "^brikka ($version) " ||
    fail "the changelog does not start with version $version"
# Nothing outside /usr.
[ "$(ls "$root")" = usr ] || fail "the package puts files outside /usr: $(ls "$root")"

start_from_entry "$root$(sed -n 's/^Exec=//p' "$ENTRY")"

# The debug symbols: their own package, found by the executable's build id, with the source lines.
dbgsym="$(ls "$E2E_DIR"/brikka-dbgsym_"${version}"_*.*deb 2>/dev/null | head -1)"
[ -s "$dbgsym" ] || fail "no debug-symbol package: $(ls "$E2E_DIR")"
[ "$(dpkg-deb -f "$dbgsym" Depends)" = "brikka (= $version)" ] ||
    fail "the debug symbols depend on '$(dpkg-deb -f "$dbgsym" Depends)'"
dpkg-deb -x "$dbgsym" "$root" || fail "the debug-symbol package does not unpack"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
lines="$(cd / && gdb -batch -nx -iex "set debug-file-directory $root/usr/lib/debug" \
    -ex "directory $source_dir" -ex "info line main" -ex "list main,+1" \
    "$root/usr/lib/games/brikka/brikka" 2>&1)"
grep -q '^Line [0-9]* of "[./]*shell/main.cpp"' <<<"$lines" ||
    fail "gdb finds no line of main in the debug symbols: $lines"
grep -q 'int main(int argc, char\*\* argv)' <<<"$lines" || fail "gdb shows no source line: $lines"
echo "ok: $(basename "$deb") unpacked into a fresh root and started from its desktop entry;" \
    "gdb reads $(basename "$dbgsym") with source lines"
