#!/usr/bin/env bash
# Installs the build and test dependencies from Debian's packages when any is missing.
# With --fuzz also clang and its libFuzzer runtime (scripts/fuzz.sh).
set -euo pipefail
source "$(dirname "$0")/lib/apt.sh"
packages=(cmake ninja-build g++ pkg-config zlib1g-dev libpng-dev libsdl2-dev libopenmpt-dev
          libgtest-dev libgmock-dev libbenchmark-dev libimagequant-dev libosmesa6-dev
          libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi
install_missing "${packages[@]}"
