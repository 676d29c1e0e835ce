#!/usr/bin/env bash
# Fuzzing of every reader: installs clang and libFuzzer when missing, builds the targets of
# fuzz/ into build-fuzz (clang, -DVRK_FUZZ=ON: coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer), seeds a corpus per target from tests/fixtures and the
# generated data set, then runs each target for SECONDS. Findings (crashing, leaking, slow
# or memory-hungry inputs) are written to build-fuzz/findings/; the run fails if any
# target found something. The corpora grow in build-fuzz/corpus/ and are reused by the
# next run.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]    (default 20 seconds, every target;
#                                            a target is named without its fuzz_ prefix)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
build=build-fuzz
findings="$PWD/$build/findings"  # absolute: a crashing run works in a folder of its own

scripts/install-deps.sh --fuzz
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.ccache}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DVRK_FUZZ=ON -DVRK_BUILD_TESTS=OFF -DVRK_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" --target fuzz_all

# Seeds: the fixtures and the generated data (made by the ordinary build's generator when
# there is one, which is much faster than the sanitized one), by kind of file.
data="$build/seed-data"
if [ ! -d "$data" ]; then
  generator=build/tools/vrkdata/vrkdata
  if [ ! -x "$generator" ]; then
    cmake --build "$build" --target vrkdata
    generator="$build/tools/vrkdata/vrkdata"
  fi
  "$generator" "$data" >/dev/null
fi
seed() {  # seed TARGET PATTERN...
  local dir="$build/seeds/$1"
  shift
  mkdir -p "$dir"
  for pattern in "$@"; do
    find tests/fixtures "$data" -type f -iname "$pattern" -size -2M -exec cp -f {} "$dir/" \; 2>/dev/null || true
  done
  # Every target also starts from an empty input.
  : >"$dir/empty"
}
seed 3ds '*.3ds'
seed scene '*.3ds'
seed vpk '*.vpk'
seed pcx '*.pcx'
seed script '*.ini' '*.tex'
seed texture_script '*.tex'
seed track '*.trk'
for scene in $(find "$data" -iname '*.3ds'); do  # a scene's track is the .vpk of its name
  for track in "${scene%.*}".vpk "${scene%.*}".VPK; do
    [ -f "$track" ] && cp -f "$track" "$build/seeds/track/"
  done
done
seed font 'font*.raw'
seed paths '*.mvt' '*.lgt'
seed tables '*.dat' '*.raw'
seed xm '*.xm'
seed options
printf 'scale 2\nfullscreen 1\n' >"$build/seeds/options/settings"
printf -- '--headless\0--hold\0escape@100-117\0--capture=a.mkv\0--part\0tunnel' >"$build/seeds/options/args"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$exe" | sed 's/^fuzz_//')"); done
fi
mkdir -p "$findings"
failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== fuzz_$target for $seconds s"
  if ! "$build/fuzz/fuzz_$target" "$corpus" "$build/seeds/$target" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len=1048576 -print_final_stats=1 \
      -artifact_prefix="$findings/${target}-" >"$build/fuzz_$target.log" 2>&1; then
    failed+=("$target")
  fi
  grep -E '^#[0-9]+.*(DONE|cov:)' "$build/fuzz_$target.log" | tail -n 1 || true
  grep -E '^stat::number_of_executed_units' "$build/fuzz_$target.log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]} (see $build/fuzz_<target>.log and $build/findings/)" >&2
  exit 1
fi
