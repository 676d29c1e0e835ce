#!/usr/bin/env bash
# Builds the show for 64-bit Windows with Debian's MinGW-w64: the libraries it links (zlib,
# libpng, SDL2, libopenmpt, libimagequant, a small FFmpeg) from their Debian source packages,
# static, into build-win/deps (kept and reused), then vrk.exe and the tools, and packs
# build-win/vrk-windows.zip (the programs, the generated data, README.txt).
# `test` runs the programs under Wine: --version (status 0, "vrk <version>" first), then the
# whole show headless, whose frame hashes and output must equal the native build's (build/vrk,
# built when missing), and --list-parts.
# Usage: scripts/windows.sh [build|deps|test]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-win
deps=$out/deps
source scripts/lib/apt.sh
source scripts/lib/sources.sh
prefix=$deps/prefix
host=x86_64-w64-mingw32
cc=$host-gcc-posix
cxx=$host-g++-posix
toolchain=$root/packaging/windows/mingw-w64.cmake
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
unset PKG_CONFIG_PATH

# The cross compiler, Wine (to run the result), dpkg-dev (apt-get source), zip and the build
# tools, from Debian.
install_tools() {
  local packages=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine64 dpkg-dev cmake ninja-build
                  pkg-config make zip unzip)
  install_missing "${packages[@]}"
}

# Runs a library's build steps quietly, keeping their output in $deps/log/$1.log and showing
# its end when a step fails.
quietly() {
  local name=$1
  shift
  mkdir -p "$deps/log"
  if ! "$@" >>"$deps/log/$name.log" 2>&1; then
    tail -n 30 "$deps/log/$name.log" >&2
    echo "building $name failed (log: $deps/log/$name.log)" >&2
    return 1
  fi
}

build_zlib() {
  local src
  src=$(fetch_source zlib)
  (cd "$src" && CHOST=$host CC=$cc AR=$host-ar RANLIB=$host-ranlib quietly zlib ./configure --static \
    "--prefix=$prefix" && quietly zlib make -j2 libz.a)
  cp "$src/libz.a" "$prefix/lib/"
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
}

build_libpng() {
  local src
  src=$(fetch_source libpng1.6)
  (cd "$src" && quietly libpng ./configure "--host=$host" "CC=$cc" "--prefix=$prefix" --disable-shared \
    --enable-static "CPPFLAGS=-I$prefix/include" "LDFLAGS=-L$prefix/lib" &&
    quietly libpng make -j2 && quietly libpng make install)
}

build_sdl2() {
  local src
  src=$(fetch_source libsdl2)
  quietly sdl2 cmake -S "$src" -B "$deps/obj/sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_TOOLCHAIN_FILE=$toolchain" "-DCMAKE_FIND_ROOT_PATH=$prefix" -DSDL_STATIC=ON \
    -DSDL_SHARED=OFF -DSDL_TEST=OFF "-DCMAKE_INSTALL_PREFIX=$prefix"
  quietly sdl2 ninja -C "$deps/obj/sdl2" -j2 install
}

build_libopenmpt() {
  local src
  src=$(fetch_source libopenmpt)
  (cd "$src" && quietly libopenmpt ./configure "--host=$host" "CC=$cc" "CXX=$cxx" "--prefix=$prefix" \
    --disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests \
    --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
    --without-vorbisfile --without-portaudio --without-portaudiocpp --without-sndfile --without-flac \
    --without-pulseaudio --without-sdl2 && quietly libopenmpt make -j2 && quietly libopenmpt make install)
}

# libimagequant's C library: its seven files compiled directly (no OpenMP).
build_libimagequant() {
  local src
  src=$(fetch_source libimagequant)
  local lib=$src
  [ -f "$src/lib/libimagequant.c" ] && lib=$src/lib
  local objs=() f
  mkdir -p "$deps/obj/imagequant"
  for f in libimagequant blur mediancut mempool nearest pam kmeans; do
    quietly libimagequant "$cc" -std=c99 -O3 -c "$lib/$f.c" -o "$deps/obj/imagequant/$f.o"
    objs+=("$deps/obj/imagequant/$f.o")
  done
  rm -f "$prefix/lib/libimagequant.a"
  $host-ar rcs "$prefix/lib/libimagequant.a" "${objs[@]}"
  cp "$lib/libimagequant.h" "$prefix/include/"
  local version
  version=$(sed -n -E 's/^#define LIQ_VERSION_STRING "([^"]*)".*/\1/p' "$lib/libimagequant.h")
  sed -e "s|@PREFIX@|$prefix|g" -e "s|@VERSION@|$version|g" "$lib/imagequant.pc.in" \
    >"$prefix/lib/pkgconfig/imagequant.pc"
}

# FFmpeg with what the Matroska capture needs (FFV1 video, FLAC sound); H.264, VP9 and Opus
# need libraries of their own and are left out.
build_ffmpeg() {
  local src
  src=$(fetch_source ffmpeg)
  mkdir -p "$deps/obj/ffmpeg"
  (cd "$deps/obj/ffmpeg" && quietly ffmpeg "$src/configure" --enable-cross-compile --target-os=mingw32 \
    --arch=x86_64 "--cross-prefix=$host-" "--cc=$cc" "--cxx=$cxx" "--prefix=$prefix" --enable-static \
    --disable-shared --disable-programs --disable-doc --disable-network --disable-autodetect \
    --disable-everything --disable-x86asm --disable-debug --disable-avdevice --disable-avfilter \
    --disable-postproc --enable-encoder=ffvhuff,ffv1,flac --enable-muxer=matroska --enable-protocol=file &&
    quietly ffmpeg make -j2 && quietly ffmpeg make install)
}

# Runs build_$1 unless its library $2 is there already, saying how long it took.
build_once() {
  local name=$1 lib=$2
  [ -f "$prefix/lib/$lib" ] && return 0
  local start=$SECONDS
  echo "Building $name for Windows"
  "build_$name"
  echo "$name: $((SECONDS - start)) s"
}

# The libraries, each built once into $prefix (delete build-win/deps to build them again).
build_deps() {
  install_tools
  mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
  build_once zlib libz.a
  build_once libpng libpng.a
  build_once sdl2 libSDL2.a
  build_once libimagequant libimagequant.a
  build_once libopenmpt libopenmpt.a
  build_once ffmpeg libavformat.a
}

# The native program and data generator (build/, as scripts/play.sh makes it): the data set
# is the same on every system, and the test compares with the native frames.
build_native() {
  scripts/install-deps.sh
  [ -f build/build.ninja ] || cmake -S . -B build -G Ninja >/dev/null
  cmake --build build --target vrk vrkdata
}

# vrk.exe and the tools (not vrkdata, whose sector runs need fork), linked statically: the
# programs need no DLLs beside them.
build_program() {
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$out/build" -G Ninja "-DCMAKE_TOOLCHAIN_FILE=$toolchain" "-DCMAKE_FIND_ROOT_PATH=$prefix" \
    "-DCMAKE_PREFIX_PATH=$prefix" -DVRK_BUILD_TESTS=OFF -DVRK_BUILD_BENCH=OFF -DVRK_INSTALLED_DATA_DIR= \
    "-DCMAKE_EXE_LINKER_FLAGS=-static -static-libgcc -static-libstdc++" \
    "-DCMAKE_CXX_STANDARD_LIBRARIES=-lole32 -lrpcrt4 -lbcrypt -luser32" "${launcher[@]}" >/dev/null
  cmake --build "$out/build" --target vrk vrkpic vrkview vrkmusic_tool
}

# build-win/vrk-windows.zip: one folder with the programs (stripped), the data set beside
# them (so vrk.exe started there finds VRK.INI) and README.txt.
pack_zip() {
  local stage=$out/stage/vrk-windows
  rm -rf "$out/stage" "$out/vrk-windows.zip"
  mkdir -p "$stage"
  build/tools/vrkdata/vrkdata "$stage" >/dev/null
  local exe
  for exe in vrk tools/vrkpic/vrkpic tools/vrkview/vrkview tools/vrkmusic/vrkmusic; do
    $host-strip -o "$stage/$(basename "$exe").exe" "$out/build/$exe.exe"
  done
  sed -e "s/@VERSION@/$(version)/" packaging/windows/README.txt | sed 's/$/\r/' >"$stage/README.txt"
  (cd "$out/stage" && zip -qr9 "$out/vrk-windows.zip" vrk-windows)
  echo "$out/vrk-windows.zip: $(du -k "$out/vrk-windows.zip" | cut -f1) kB"
}

version() { sed -n -E 's/^project\(vrk VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt"; }

wine_run() {
  local wine=/usr/lib/wine/wine64
  command -v wine64 >/dev/null && wine=wine64
  WINEPREFIX=$out/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" "$@"
}

# The zip's programs under Wine: --version, then the whole show headless from the unpacked
# folder without --data, whose frame hashes and output must equal the native program's, and
# the part list.
test_zip() {
  local dir=$out/test
  rm -rf "$dir"
  mkdir -p "$dir"
  (cd "$dir" && unzip -q "$out/vrk-windows.zip")
  local show=$dir/vrk-windows
  # --version: status 0, first "vrk <the project's version>", then the libraries linked.
  local said
  if ! said=$(wine_run "$show/vrk.exe" --version | tr -d '\r'); then
    echo "vrk.exe --version failed" >&2
    return 1
  fi
  echo "vrk.exe --version: $said"
  if [ "$(head -n1 <<<"$said")" != "vrk $(version)" ]; then
    echo "vrk.exe --version does not begin with \"vrk $(version)\"" >&2
    return 1
  fi
  local start=$SECONDS
  (cd "$show" && wine_run ./vrk.exe --headless --frame-hashes "$dir/windows-hashes.txt" >"$dir/windows-stdout.txt")
  echo "whole show under Wine: $((SECONDS - start)) s"
  build/vrk --data "$show" --headless --frame-hashes "$dir/native-hashes.txt" >"$dir/native-stdout.txt"
  cmp "$dir/native-hashes.txt" "$dir/windows-hashes.txt"
  tr -d '\r' <"$dir/windows-stdout.txt" | cmp "$dir/native-stdout.txt" -
  echo "whole show under Wine: $(wc -l <"$dir/windows-hashes.txt") frames and the output, the same as native"
  (cd "$show" && wine_run ./vrk.exe --list-parts) | tr -d '\r' >"$dir/windows-parts.txt"
  build/vrk --data "$show" --list-parts >"$dir/native-parts.txt"
  cmp "$dir/native-parts.txt" "$dir/windows-parts.txt"
  echo "--list-parts under Wine: the same as native"
}

# Each step on a line of its own: errexit does not reach into functions called in a && list.
case "${1:-build}" in
  deps | build | test) ;;
  *) echo "usage: scripts/windows.sh [build|deps|test]" >&2; exit 2 ;;
esac
build_deps
[ "${1:-build}" = deps ] && exit 0
build_native
build_program
pack_zip
[ "${1:-build}" = test ] || exit 0
test_zip
