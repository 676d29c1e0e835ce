#!/usr/bin/env bash
# Makes the remaster gallery: for every scene part, the same frame at 1x and at 4x, taken
# AFTER ticks (default 150) into the part, as DIR/<part>-1x.png and DIR/<part>-4x.png.
# With ImageMagick also DIR/<part>.jpg: the middle of the frame, 1x enlarged beside 4x.
# Uses the program and data set of build/ (made when missing). Usage:
# scripts/remaster-gallery.sh DIR [AFTER]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/data.sh
out=${1:?usage: scripts/remaster-gallery.sh DIR [AFTER]}
after=${2:-150}
cmake --build build --target vrk vrkdata >&2
data=build/data
fresh_data build/tools/vrkdata/vrkdata "$data" >&2
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/vrk --data "$data" --list-parts > "$work/parts.txt"
for part in "credits scene" "fan scene" "cquche scene" "incub scene" "oeil scene" "tunnel" "acces scene" \
            "final scene" "nouvo scene"; do
  start=$(awk -v name="$part" '{ n = $1; t = $2; $1 = ""; $2 = ""; sub(/^ +/, ""); if ($0 == name) print t }' \
          "$work/parts.txt")
  tick=$((start + after))
  for scale in 1 4; do
    rm -rf "$work/frames"
    build/vrk --data "$data" --quiet --remaster "$scale" --part "$part" --hold "escape@$((tick + 1))" \
              --capture "$work/frames" >/dev/null
    # The last frame presented at or before the tick.
    frame=$(ls "$work/frames" | sort | awk -v t="$tick" '{ if ($0 + 0 <= t) last = $0 } END { print last }')
    cp "$work/frames/$frame" "$out/${part// /-}-${scale}x.png"
  done
  echo "$part: tick ${frame%.png}" >&2
  # With ImageMagick: the middle of the frame, 1x enlarged beside 4x (docs/remaster.md's gallery).
  if command -v convert >/dev/null && convert -version >/dev/null 2>&1; then
    base=$out/${part// /-}
    convert \( "$base-1x.png" -crop 160x120+80+60 +repage -filter point -resize 400% \) \
            \( "$base-4x.png" -crop 640x480+320+240 +repage \) +append -quality 82 "$base.jpg"
  fi
done
