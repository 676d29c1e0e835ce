#!/usr/bin/env bash
# Builds the show for the browser with Debian's emscripten: the libraries it links (zlib,
# libpng, libopenmpt, SDL2) from their Debian source packages into build-web/deps (kept and
# reused), then the program, its page and the generated data into build-web/.
# `watch` plays the whole show in headless Chromium and reports its frame rate and sync.
# Usage: scripts/web.sh [build|deps|serve [port]|test|watch [seconds]]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
deps=$out/deps
export NODE_PATH=/usr/share/nodejs
source scripts/lib/apt.sh
source scripts/lib/data.sh
source scripts/lib/sources.sh

# emscripten, chromium (for the browser test), dpkg-dev (apt-get source) and, when the
# machine has no npm yet, npm (for the browser test's driver) from Debian.
install_tools() {
  install_missing emscripten chromium dpkg-dev python3
  command -v npm >/dev/null || install_missing npm
}

# Compiles the files $3... of folder $2 into the static library $1 with the flags in cflags[],
# two at a time, keeping objects that are newer than their source.
compile_library() {
  local lib=$1 dir=$2
  shift 2
  local objdir=$deps/obj/$(basename "$lib" .a)
  mkdir -p "$objdir"
  local jobs=() f o
  for f in "$@"; do
    o=$objdir/$(echo "$f" | tr / _).o
    [ "$o" -nt "$dir/$f" ] || jobs+=("$f")
  done
  if [ ${#jobs[@]} -gt 0 ]; then
    printf '%s\n' "${jobs[@]}" | (cd "$dir" && xargs -P 2 -I{} sh -c \
      'f=$1; shift; o="$0/$(echo "$f" | tr / _).o"; case "$f" in *.c) c=emcc ;; *) c=em++ ;; esac; "$c" "$@" -c "$f" -o "$o" || exit 255' \
      "$objdir" {} "${cflags[@]}")
  fi
  rm -f "$lib"
  emar rcs "$lib" "$objdir"/*.o
}

build_zlib() {
  local src
  src=$(fetch_source zlib)
  cflags=(-O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H)
  compile_library "$deps/lib/libz.a" "$src" adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c \
    gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
  cp "$src/zlib.h" "$src/zconf.h" "$deps/include/"
}

build_libpng() {
  local src
  src=$(fetch_source libpng1.6)
  cp "$src/scripts/pnglibconf.h.prebuilt" "$src/pnglibconf.h"
  cflags=(-O2 "-I$deps/include")
  compile_library "$deps/lib/libpng.a" "$src" png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c \
    pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
  cp "$src/png.h" "$src/pngconf.h" "$src/pnglibconf.h" "$deps/include/"
}

# libopenmpt's configure script does not run under emconfigure: its library sources, as its
# Makefile.am lists them, are compiled directly (with exceptions: its C interface catches them).
build_libopenmpt() {
  local src
  src=$(fetch_source libopenmpt)
  local files
  mapfile -t files < <(sed -n -E 's/^MPT_FILES_(SRC_OPENMPT|COMMON|SOUNDBASE|SOUNDLIB|SOUNDDSP) \+= (.*\.cpp)$/\2/p' \
    "$src/Makefile.am")
  files+=(libopenmpt/libopenmpt_c.cpp libopenmpt/libopenmpt_cxx.cpp libopenmpt/libopenmpt_ext_impl.cpp
          libopenmpt/libopenmpt_impl.cpp)
  cflags=(-std=c++17 -O2 -fexceptions -DLIBOPENMPT_BUILD -I. -Isrc -Icommon -Ibuild/svn_version)
  compile_library "$deps/lib/libopenmpt.a" "$src" "${files[@]}"
  mkdir -p "$deps/include/libopenmpt"
  cp "$src"/libopenmpt/libopenmpt{.h,.hpp,_config.h,_version.h,_ext.h,_ext.hpp} "$deps/include/libopenmpt/"
}

build_sdl2() {
  local src
  src=$(fetch_source libsdl2)
  emcmake cmake -S "$src" -B "$deps/obj/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSDL_THREADS=OFF \
    -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF "-DCMAKE_INSTALL_PREFIX=$deps" >/dev/null
  ninja -C "$deps/obj/sdl2" -j2 install >/dev/null
}

# The libraries, each built once into $deps (delete the folder to build them again).
build_deps() {
  install_tools
  mkdir -p "$deps/include" "$deps/lib"
  [ -f "$deps/lib/libz.a" ] || build_zlib
  [ -f "$deps/lib/libpng.a" ] || build_libpng
  [ -f "$deps/lib/libSDL2.a" ] || build_sdl2
  [ -f "$deps/lib/libopenmpt.a" ] || build_libopenmpt
}

# The program: the project's CMake configured through Emscripten's wrapper (cmake/web.cmake),
# in build-web/build, with the program, its page script and packed data written to build-web/.
# WEB_CMAKE_ARGS adds cache values (e.g. "-DVRK_WEB_SIMD=OFF" or another CMAKE_BUILD_TYPE).
build_program() {
  build_deps
  generate_data
  # shellcheck disable=SC2086
  emcmake cmake -S . -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVRK_BUILD_TESTS=OFF \
    -DVRK_BUILD_BENCH=OFF "-DVRK_WEB_DEPS=$deps" "-DVRK_WEB_DATA=$out/data" \
    "-DCMAKE_RUNTIME_OUTPUT_DIRECTORY=$out" ${WEB_CMAKE_ARGS:-} >/dev/null
  cmake --build "$out/build" -j2 --target vrk
  cp web/index.html "$out/index.html"
  echo "Built $out: $(cd "$out" && ls -l index.html vrk.js vrk.wasm vrk.data | awk '{printf "%s %s B, ", $9, $5}')"
}

# The generated data set, made by the native generator (the same bytes as the native run's).
generate_data() {
  cmake -S . -B build -G Ninja >/dev/null
  cmake --build build --target vrkdata vrk >/dev/null
  fresh_data build/tools/vrkdata/vrkdata "$out/data" >/dev/null
}

# Serves build-web/ on 127.0.0.1 (browsers load .wasm only over http) until interrupted.
serve() {
  local port=${1:-8080}
  build_program
  echo "Serving the show at http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$out" "$port"
}

# The whole headless show in node gives the native program's output and frames byte for
# byte; then headless Chromium plays the page (picture, sound, Escape to the end banner).
run_tests() {
  build_program
  local t=$out/test
  rm -rf "$t"
  mkdir -p "$t"
  build/vrk --data "$out/data" --headless --frame-hashes "$t/native-hashes.txt" >"$t/native.txt"
  # In node the host's files are under /host, the working folder is the same, and the packed
  # data is read from it.
  (cd "$out" && node --no-experimental-fetch vrk.js --data /data --headless \
    --frame-hashes test/wasm-hashes.txt >"$t/wasm.txt")
  cmp "$t/native.txt" "$t/wasm.txt" || { echo "web: the output differs from the native program's"; exit 1; }
  local frames
  frames=$(wc -l <"$t/native-hashes.txt")
  if ! cmp -s "$t/native-hashes.txt" "$t/wasm-hashes.txt"; then
    echo "web: frames differ from native ones (tick, native, wasm):"
    join <(sort "$t/native-hashes.txt") <(sort "$t/wasm-hashes.txt") | awk '$2 != $3' | sort -n | head
    exit 1
  fi
  echo "web: node run: same output and the same $frames frames as the native program"

  # The remaster mode: 300 ticks of nouvo at 2x, then Escape held to the end.
  local nouvo
  nouvo=$(build/vrk --data "$out/data" --list-parts | awk '$3 == "nouvo" { print $2; exit }')
  local remaster=(--remaster 2 --part "nouvo scene" --hold "Escape@$((nouvo + 300))")
  build/vrk --data "$out/data" --headless "${remaster[@]}" --frame-hashes "$t/native-2x.txt" >"$t/native-2x.out"
  (cd "$out" && node --no-experimental-fetch vrk.js --data /data --headless "${remaster[@]}" \
    --frame-hashes test/wasm-2x.txt >"$t/wasm-2x.out")
  cmp -s "$t/native-2x.out" "$t/wasm-2x.out" && cmp -s "$t/native-2x.txt" "$t/wasm-2x.txt" ||
    { echo "web: the remaster mode differs from the native program's"; exit 1; }
  echo "web: node run at --remaster 2: the same $(wc -l <"$t/native-2x.txt") frames as the native program"

  in_chromium web/smoke.mjs
  echo "web: the page at ?remaster=2:"
  PAGE_QUERY='?remaster=2' in_chromium web/smoke.mjs
}

# Runs the browser script $1 (with any further arguments) against the built page served on
# 127.0.0.1 (with the query PAGE_QUERY, e.g. '?remaster=2'), in headless Chromium driven by puppeteer-core from npm (kept in the build folder).
in_chromium() {
  local script=$1
  shift
  if [ ! -d "$out/npm/node_modules/puppeteer-core" ]; then
    mkdir -p "$out/npm"
    npm install --prefix "$out/npm" --no-save --no-audit --no-fund puppeteer-core@23 >/dev/null
  fi
  # A free port: another checkout's test may be serving on a fixed one meanwhile.
  local port
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  python3 -m http.server --bind 127.0.0.1 --directory "$out" "$port" >/dev/null 2>&1 &
  local server=$!
  local profile
  profile=$(mktemp -d)
  trap "kill $server 2>/dev/null; rm -rf '$profile'" EXIT
  NODE_PATH=$out/npm/node_modules node "$script" "http://127.0.0.1:$port/${PAGE_QUERY:-}" /usr/bin/chromium "$profile" "$@"
  kill $server
  rm -rf "$profile"
  trap - EXIT
}

# The whole show in headless Chromium on the real clock: frame rate and sync with the music.
watch() {
  build_program
  in_chromium web/watch.mjs "$@"
}

main() {
  case "${1:-build}" in
    deps) build_deps ;;
    build) build_program ;;
    serve) serve "${2:-8080}" ;;
    test) run_tests ;;
    watch) shift; watch "$@" ;;
    *) echo "usage: scripts/web.sh [build|deps|serve [port]|test|watch [seconds]]" >&2; exit 2 ;;
  esac
}

# One line, read whole before it runs: editing this file meanwhile cannot disturb a run.
main "$@"; exit
