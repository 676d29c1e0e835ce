#!/usr/bin/env bash
# Installs the build and test dependencies from Debian's packages when any is missing.
# With --fuzz also clang and its libFuzzer runtime (scripts/fuzz.sh).
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config zlib1g-dev libpng-dev libsdl2-dev libopenmpt-dev
          libgtest-dev libgmock-dev libbenchmark-dev libimagequant-dev libosmesa6-dev
          libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
