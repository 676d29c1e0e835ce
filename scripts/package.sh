#!/usr/bin/env bash
# Builds the Debian package of the program, its tools and the generated data set into
# build-pkg/ (configured for /usr, without tests and benchmarks) and prints its name.
# The package's dependencies come from the libraries the programs link (dpkg-shlibdeps).
# Usage: scripts/package.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
if ! command -v dpkg-shlibdeps >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends dpkg-dev
fi
build=${1:-build-pkg}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_INSTALL_PREFIX=/usr \
  -DVRK_BUILD_TESTS=OFF -DVRK_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/vrk_*.deb
