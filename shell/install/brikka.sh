#!/bin/sh
# Starts the installed game, which finds its sound cues beside itself in lib/brikka.
here="$(dirname "$(readlink -f "$0")")"
exec "$here/../lib/brikka/brikka" "$@"
