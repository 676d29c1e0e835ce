#!/usr/bin/env bash
# Builds the program, generates the stand-in data set when it is missing or older than the
# generator, and plays the show on it. Extra arguments go to vrk (for example --headless,
# --capture show.mkv or -16bpp).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/data.sh
scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build --target vrk vrkdata
data=build/data
fresh_data build/tools/vrkdata/vrkdata "$data"
# --quiet: the loaders' progress lines stay off the terminal (reports and the banner stay).
exec build/vrk --data "$data" --quiet "$@"
