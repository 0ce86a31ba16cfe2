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

# The dependencies are read from the executable: the Qt libraries it links, and the C library.
depends="$(dpkg-deb -f "$deb" Depends)"
names=" $(echo "$depends" | sed 's/ *([^)]*)//g; s/,/ /g') "
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6; do
    [[ "$names" == *" $lib "* ]] || fail "the package does not depend on $lib: $depends"
done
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
