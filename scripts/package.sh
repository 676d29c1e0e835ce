#!/usr/bin/env bash
# Builds the Debian package of the program, its tools and the generated data set into
# build-pkg/ (configured for /usr, without tests and benchmarks) and prints its name last.
# scripts/lint-package.sh checks it with lintian.
# The package's dependencies come from the libraries the programs link (dpkg-shlibdeps).
# Usage: scripts/package.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/apt.sh
scripts/install-deps.sh
install_missing dpkg-dev
build=${1:-build-pkg}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_INSTALL_PREFIX=/usr \
  -DVRK_BUILD_TESTS=OFF -DVRK_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/vrk_*.deb
