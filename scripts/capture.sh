#!/usr/bin/env bash
# Makes a video of the whole show with its music, as fast as the machine allows:
#   scripts/capture.sh [FILE] [more vrk options]
# FILE ends in .mkv (lossless; the default is build/show.mkv), .mp4 or .webm; for example
# scripts/capture.sh show.mp4 --capture-scale 3, or scripts/capture.sh tunnel.mkv --part tunnel.
set -euo pipefail
out=${1:-build/show.mkv}
[ $# -gt 0 ] && shift
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
exec "$(dirname "$0")/play.sh" --capture "$out" "$@"
