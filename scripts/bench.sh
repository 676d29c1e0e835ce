#!/usr/bin/env bash
# Measures the show headless on the virtual clock: builds the program optimised (Release,
# in build-bench), generates the stand-in data set when it is missing or older than the
# generator, runs the whole show RUNS times (default 3) with --step-times and prints a
# Markdown table: one row per run step of the show, then the whole run from start-up.
# Every figure is the median over the runs of processor time, so other work on the machine
# disturbs it little. With --remaster N the show is drawn at N times 320x240. With --web the
# same table is measured for the WebAssembly build (scripts/web.sh build) run in node, whose
# clock for processor time is the wall clock.
# Usage: scripts/bench.sh [--web] [--remaster N] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/data.sh
web=false
remaster=()
while [[ ${1:-} == --* ]]; do
  case $1 in
    --web) web=true; shift ;;
    --remaster) remaster=(--remaster "${2:?--remaster needs N}"); shift 2 ;;
    *) echo "usage: scripts/bench.sh [--web] [--remaster N] [runs]" >&2; exit 2 ;;
  esac
done
runs=${1:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if $web; then
  scripts/web.sh build >&2
  # In node the host's files are under /host and the packed data set is /data.
  show() { (cd build-web && node --no-experimental-fetch vrk.js --data /data "$@"); }
  times_dir=/host$work
else
  build=build-bench
  scripts/install-deps.sh >&2
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVRK_BUILD_TESTS=OFF -DVRK_BUILD_BENCH=OFF >&2
  cmake --build "$build" --target vrk vrkdata >&2
  data=$build/data
  fresh_data "$build/tools/vrkdata/vrkdata" "$data" >&2
  show() { "$build/vrk" --data "$data" "$@"; }
  times_dir=$work
fi
for run in $(seq 1 "$runs"); do
  show --headless "${remaster[@]}" --step-times "$times_dir/times-$run.txt" >/dev/null
done
# Each times file: number, kind, ticks, frames, seconds, label (tab-separated); 70 ticks a second.
awk -F'\t' -v runs="$runs" '
  function median(key,   n, i, j, v, t) {
    n = 0
    for (i = 1; i <= runs; ++i) if ((key, i) in seconds) v[++n] = seconds[key, i]
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  function row(label, ticks, frames, s) {
    if (s <= 0) s = 1e-6
    printf "| %s | %d | %d | %.1f |\n", label, ticks, frames / s, ticks / 70 / s
  }
  FNR == 1 { ++file }
  $2 == "run" || $1 == "total" {
    key = $1
    if (file == 1) { order[++count] = key; label[key] = $6; ticks[key] = $3; frames[key] = $4 }
    seconds[key, file] = $5
  }
  END {
    print "| part | ticks | frames per second | times real time |"
    print "|---|---:|---:|---:|"
    for (i = 1; i <= count; ++i) { k = order[i]; row(label[k], ticks[k], frames[k], median(k)) }
  }' "$work"/times-*.txt
