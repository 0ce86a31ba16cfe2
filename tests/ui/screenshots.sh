#!/bin/sh
# SPDX-License-Identifier: MIT
# Saves pictures of the window at 96 dpi and at twice that, to look at by eye:
#   tests/ui/screenshots.sh BUILD_DIR [OUTDIR]   (default OUTDIR: /tmp/brikka-shots)
set -eu
build=${1:?usage: $0 BUILD_DIR [OUTDIR]}
out=${2:-/tmp/brikka-shots}
cmake --build "$build" --target ui_screenshots --parallel 2 >/dev/null
for ratio in 1 2; do
    QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$ratio "$build/tests/ui/ui_screenshots" "$out/${ratio}x"
done
echo "pictures in $out/1x and $out/2x"
