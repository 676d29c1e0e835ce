#!/usr/bin/env bash
# Builds the program, generates the stand-in data set when missing or out of date, and
# plays the show on it. Extra arguments go to vrk (for example --headless or -16bpp).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DVRK_BUILD_TESTS=OFF -DVRK_BUILD_BENCH=OFF
cmake --build build
data=build/data
if [ -x build/tools/vrkdata/vrkdata ]; then
  build/tools/vrkdata/vrkdata "$data"
fi
mkdir -p "$data"
exec build/vrk --data "$data" "$@"
