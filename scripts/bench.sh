#!/usr/bin/env bash
# Measures the show headless on the virtual clock: builds the program optimised (Release,
# in build-bench), generates the stand-in data set when it is missing or older than the
# generator, runs the whole show RUNS times (default 3) with --step-times and prints a
# Markdown table: one row per run step of the show, then the whole run from start-up.
# Every figure is the median over the runs of processor time, so other work on the machine
# disturbs it little. With --remaster N the show is drawn at N times 320x240.
# With --web the WebAssembly build (scripts/web.sh build) runs in node beside the native
# program: one table with both programs' milliseconds of processor time a frame for each run
# step and their ratio, then the start-up: the processor time of a run that holds Escape
# from tick 10 (node, the page's runtime and data, the program's start-up and every part's
# loading, skipped through to the banner).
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

build=build-bench
scripts/install-deps.sh >&2
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVRK_BUILD_TESTS=OFF -DVRK_BUILD_BENCH=OFF >&2
cmake --build "$build" --target vrk vrkdata >&2
data=$build/data
fresh_data "$build/tools/vrkdata/vrkdata" "$data" >&2
native() { "$build/vrk" --data "$data" "$@"; }
# In node the host's files are under /host, and the packed data set is /data.
wasm() { (cd build-web && node --no-experimental-fetch vrk.js --data /data "$@"); }
if $web; then
  scripts/web.sh build >&2
fi

# whole_show RUNNER RUN: the whole show with its step times in $work/RUNNER-RUN.txt.
whole_show() {
  local runner=$1 run=$2 host=
  [ "$runner" = wasm ] && host=/host
  "$runner" --headless "${remaster[@]}" --step-times "$host$work/$runner-$run.txt" >/dev/null
}

# startup RUNNER: median over RUNS of the processor seconds (user and system) of a run that
# Escape, held from just after the sound set-up screen, skips through to the banner.
startup() {
  local runner=$1
  for run in $(seq 1 "$runs"); do
    # The shell's `times` gives its children's processor time on its second line.
    ("$runner" --headless --hold escape@10 >/dev/null; times) | tail -1 |
      awk '{ split($1, u, /[ms]/); split($2, s, /[ms]/); print u[1] * 60 + u[2] + s[1] * 60 + s[2] }'
  done | sort -g | awk '{ v[NR] = $1 } END { printf "%.3f\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Each times file: number, kind, ticks, frames, seconds, label (tab-separated); 70 ticks a
# second. The medians of the files NAME-*.txt, for every name given, by the step's number.
medians() {
  awk -F'\t' '
    function median(key, name,   n, i, j, v, t) {
      n = 0
      for (f in fileName) if (fileName[f] == name && (key, f) in seconds) v[++n] = seconds[key, f]
      for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    FNR == 1 { ++file; name = FILENAME; sub(/.*\//, "", name); sub(/-[0-9]+\.txt$/, "", name); fileName[file] = name; names[name] = 1 }
    $2 == "run" || $1 == "total" {
      key = $1
      if (!(key in label)) { order[++count] = key; label[key] = $6; ticks[key] = $3; frames[key] = $4 }
      seconds[key, file] = $5
    }
    END {
      for (i = 1; i <= count; ++i) {
        k = order[i]
        line = label[k] "\t" ticks[k] "\t" frames[k]
        for (n in names) line = line "\t" n "=" median(k, n)
        print line
      }
    }' "$@"
}

if ! $web; then
  for run in $(seq 1 "$runs"); do whole_show native "$run"; done
  medians "$work"/native-*.txt | awk -F'\t' '
    BEGIN { print "| part | ticks | frames per second | times real time |"; print "|---|---:|---:|---:|" }
    { s = substr($4, index($4, "=") + 1); if (s <= 0) s = 1e-6
      printf "| %s | %d | %d | %.1f |\n", $1, $2, $3 / s, $2 / 70 / s }'
  exit
fi

# The two programs' runs alternate, so a change in the machine's other load falls on both.
for run in $(seq 1 "$runs"); do
  whole_show native "$run"
  whole_show wasm "$run"
done
medians "$work"/native-*.txt "$work"/wasm-*.txt | awk -F'\t' '
  BEGIN {
    print "| part | ticks | native ms a frame | wasm ms a frame | wasm / native |"
    print "|---|---:|---:|---:|---:|"
  }
  {
    for (i = 4; i <= NF; ++i) { split($i, kv, "="); s[kv[1]] = kv[2] }
    frames = $3 > 0 ? $3 : 1
    printf "| %s | %d | %.3f | %.3f | %.2f |\n", $1, $2, s["native"] * 1000 / frames, s["wasm"] * 1000 / frames,
           (s["native"] > 0 ? s["wasm"] / s["native"] : 0)
  }'
native_start=$(startup native)
wasm_start=$(startup wasm)
awk -v n="$native_start" -v w="$wasm_start" 'BEGIN {
  printf "| start-up (s) | - | %.3f | %.3f | %.2f |\n", n, w, (n > 0 ? w / n : 0) }'
