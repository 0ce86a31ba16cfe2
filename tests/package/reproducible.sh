#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The packages are the same to the byte wherever they are built: those of this build, and those
# of a second build of the same sources copied to another folder (the game alone, without tests).
# Both are packed with one SOURCE_DATE_EPOCH, so whatever else reaches the bytes shows up here.
set -uo pipefail
build="${BRIKKA_BUILD:?build directory}"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d /tmp/brikka-reproducible.XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(date +%s)}"

# pack dir build: the packages of the build, in dir.
pack() {
    mkdir -p "$1"
    (cd "$1" && cpack -G DEB --config "$2/CPackConfig.cmake") >"$1/cpack.log" 2>&1 ||
        fail "cpack failed: $(tail -5 "$1/cpack.log")"
}

pack "$work/here" "$build"

# The sources as they are now, committed or not, without any build.
mkdir "$work/elsewhere"
tar -C "$source_dir" --exclude=./build --exclude='./build-*' --exclude=./.git -cf - . |
    tar -C "$work/elsewhere" -xf - || fail "the sources could not be copied"
type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
cmake -S "$work/elsewhere" -B "$work/elsewhere/build" -DCMAKE_BUILD_TYPE="$type" \
    -DBRIKKA_GAME_ONLY=ON >"$work/configure.log" 2>&1 ||
    fail "the copy does not configure: $(tail -5 "$work/configure.log")"
cmake --build "$work/elsewhere/build" --parallel "$(nproc)" >"$work/build.log" 2>&1 ||
    fail "the copy does not build: $(tail -5 "$work/build.log")"
pack "$work/there" "$work/elsewhere/build"

packages=0
for first in "$work"/here/*.deb "$work"/here/*.ddeb; do
    [ -e "$first" ] || continue
    packages=$((packages + 1))
    name="$(basename "$first")"
    second="$work/there/$name"
    [ -e "$second" ] || fail "the second build made no $name"
    cmp -s "$first" "$second" && continue
    # Say where they differ: the files inside, by their checksums, or else the archive itself.
    diff <(dpkg-deb --ctrl-tarfile "$first" | tar -xO ./md5sums) \
        <(dpkg-deb --ctrl-tarfile "$second" | tar -xO ./md5sums) >&2
    diff <(dpkg-deb -c "$first") <(dpkg-deb -c "$second") >&2
    fail "$name differs between the two builds"
done
[ "$packages" -ge 2 ] || fail "not the game and its debug symbols: $(ls "$work/here")"
echo "ok: $packages packages, the same to the byte from $build and from a copy of the sources elsewhere"
