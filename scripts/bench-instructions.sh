#!/usr/bin/env bash
# Counts the instructions of chosen show parts under callgrind: a measure of the drawing
# work that other load on the machine does not disturb, to judge a change beside the
# timings of scripts/bench.sh. Builds and generates data as bench.sh does (build-bench),
# then for each part runs the show from that part (--part, the parts before it unseen and
# uncounted) for TICKS ticks (default 280) and prints a Markdown table: frames drawn,
# instructions in millions, instructions per frame in thousands.
# Usage: scripts/bench-instructions.sh [ticks [part...]]
# (default parts: the slowest, fan cquche oeil final nouvo). DATA=dir uses another data set;
# KEEP=dir keeps the callgrind files there (callgrind_annotate KEEP/PART.out for a profile).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/data.sh
ticks=${1:-280}
shift || true
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(fan cquche oeil final nouvo)
build=build-bench
command -v valgrind >/dev/null || { echo "bench-instructions: valgrind is needed" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVRK_BUILD_TESTS=OFF -DVRK_BUILD_BENCH=OFF >&2
cmake --build "$build" --target vrk vrkdata >&2
data=${DATA:-$build/data}
[ -n "${DATA:-}" ] || fresh_data "$build/tools/vrkdata/vrkdata" "$data" >&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The tick each part starts at: number, tick, name.
"$build/vrk" --data "$data" --list-parts >"$work/parts.txt"
echo "| part | ticks | frames | instructions (M) | per frame (k) |"
echo "|---|---:|---:|---:|---:|"
for part in "${parts[@]}"; do
  number=$(awk -v p="$part" 'BEGIN { p = tolower(p) } { n = tolower(substr($0, index($0, $3))) }
    index(n, p) == 1 { print $1; exit }' "$work/parts.txt")
  start=$(awk -v n="$number" '$1 == n { print $2 }' "$work/parts.txt")
  [ -n "$start" ] || { echo "bench-instructions: no part $part" >&2; exit 1; }
  # Escape a few ticks before the end of the span stops the part there.
  valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/$part.out" \
    "$build/vrk" --data "$data" --headless --part "$part" --hold "escape@$((start + ticks))" \
    --step-times "$work/$part.times" >/dev/null 2>"$work/$part.log"
  frames=$(awk -F'\t' -v n="$number" '$2 == "run" { ++run } $2 == "run" && run == n { print $4 }' "$work/$part.times")
  [ -z "${KEEP:-}" ] || { mkdir -p "$KEEP"; cp "$work/$part.out" "$KEEP/$part.out"; }
  total=$(awk '/^totals:/ { print $2; exit }' "$work/$part.out")
  awk -v part="$part" -v t="$ticks" -v f="$frames" -v i="$total" 'BEGIN {
    printf "| %s | %d | %d | %.1f | %.0f |\n", part, t, f, i / 1e6, (f > 0 ? i / f / 1e3 : 0) }'
done
