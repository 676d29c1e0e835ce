#!/usr/bin/env bash
# Makes a video of the whole show with its music, as fast as the machine allows:
#   scripts/capture.sh [FILE] [more vrk options]
# FILE (default build/show.mkv, lossless) ends in one of the extensions `vrk --help` lists
# under "Capture files"; for example scripts/capture.sh show.mp4 --capture-scale 3, or
# scripts/capture.sh tunnel.mkv --part tunnel.
set -euo pipefail
out=${1:-build/show.mkv}
[ $# -gt 0 ] && shift
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
exec "$(dirname "$0")/play.sh" --capture "$out" "$@"
