#!/usr/bin/env bash
# Soak of the end scroller: the whole show headless on the virtual clock, then one hour of
# virtual time in the end scroller (which ends only on Escape), with the program's resident
# memory sampled throughout. Passes when the run ends with status 0 and the memory of the
# scroller's last half hour stays within 1 MB of its level when the scroller began.
#
#   scripts/soak.sh [BUILD_DIR] [MINUTES]     (defaults: build, 60)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
minutes=${2:-60}
ticks_per_second=70
scroller_start=31500      # the headless show reaches the end scroller before this tick
end_tick=$((scroller_start + minutes * 60 * ticks_per_second))

[ -x "$build/vrk" ] || { echo "soak: build $build/vrk first (scripts/test.sh $build)" >&2; exit 2; }
work=$(mktemp -d /tmp/vrk-soak-XXXXXX)
trap 'rm -rf "$work"' EXIT
"$build/tools/vrkdata/vrkdata" "$work/data" >/dev/null

"$build/vrk" --data "$work/data" --headless --hold "escape@$end_tick" \
  --frame-hashes "$work/hashes.txt" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
# One sample a second: the last tick logged so far and the resident set in kB.
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  tick=$(tail -n 1 "$work/hashes.txt" 2>/dev/null | cut -d' ' -f1 || true)
  [ -n "$rss" ] && [ -n "$tick" ] && echo "$tick $rss" >>"$work/memory.txt"
  sleep 1
done
status=0
wait "$pid" || status=$?
echo "soak: the show ended with status $status after $(wc -l <"$work/hashes.txt") frames"
[ "$status" -eq 0 ] || { cat "$work/err.txt" >&2; exit 1; }

# Memory when the scroller began against its largest value in the last half of the soak.
half=$((scroller_start + (end_tick - scroller_start) / 2))
awk -v start="$scroller_start" -v half="$half" '
  $1 >= start && base == "" { base = $2 }
  $1 >= half && $2 > late { late = $2 }
  END {
    if (base == "" || late == "") { print "soak: too few memory samples"; exit 1 }
    printf "soak: resident memory %d kB when the scroller began, at most %d kB in the last half\n", base, late
    if (late - base > 1024) { print "soak: memory grows"; exit 1 }
  }' "$work/memory.txt"
