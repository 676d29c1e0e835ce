#!/usr/bin/env bash
# Builds the show for 64-bit Windows with Debian's MinGW-w64: the libraries it links (zlib,
# libpng, SDL2, libopenmpt, libimagequant, x264, libvpx, Opus and FFmpeg with the capture
# formats) from their Debian source packages, static, into build-win/deps (kept and reused),
# then vrk.exe, vrkdata.exe and the tools, and packs build-win/vrk-windows.zip (the programs,
# the generated data, README.txt).
# `test` runs the programs under Wine: --version (status 0, "vrk <version>" first), the whole
# show headless, whose frame hashes and output must equal the native build's (build/vrk, built
# when missing), --list-parts, a data set by vrkdata.exe equal to the native one file by file,
# short .mp4 and .webm captures that ffprobe reads with their frames and sound, then the
# window on a virtual display (Xvfb): set-up screen, a lit frame, F12, Escape, settings.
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
# pkg-config sees only the cross-built libraries in the Windows builds and only the system's in
# the native one: the two never mix.
cross() { env -u PKG_CONFIG_PATH "PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig" "$@"; }
native() { env -u PKG_CONFIG_PATH -u PKG_CONFIG_LIBDIR "$@"; }

# The cross compiler, Wine (to run the result), dpkg-dev (apt-get source), zip, the build tools
# with nasm (the encoders' assembly), and for the tests ffprobe, Xvfb, xdotool and ImageMagick,
# from Debian.
install_tools() {
  local packages=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine64 dpkg-dev cmake ninja-build
                  pkg-config make zip unzip nasm ffmpeg xvfb xdotool imagemagick)
  install_missing "${packages[@]}"
}

# Runs a library's build steps quietly, keeping their output in $deps/log/$1.log and showing
# its end when a step fails.
quietly() {
  local name=$1
  shift
  mkdir -p "$deps/log"
  if ! cross "$@" >>"$deps/log/$name.log" 2>&1; then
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

# x264, the H.264 encoder of .mp4 captures and lossless H.264 .mkv ones: the library only, for
# 8-bit pictures.
build_x264() {
  local src
  src=$(fetch_source x264)
  (cd "$src" && CC=$cc quietly x264 ./configure "--host=$host" "--cross-prefix=$host-" "--prefix=$prefix" \
    --enable-static --disable-cli --bit-depth=8 --disable-opencl --disable-avs --disable-swscale --disable-lavf \
    --disable-ffms --disable-gpac --disable-lsmash && quietly x264 make -j2 && quietly x264 make install-lib-static)
}

# libvpx with the VP9 encoder of .webm captures only.
build_libvpx() {
  local src
  src=$(fetch_source libvpx)
  mkdir -p "$deps/obj/libvpx"
  (cd "$deps/obj/libvpx" && CROSS=$host- CC=$cc CXX=$cxx quietly libvpx "$src/configure" \
    --target=x86_64-win64-gcc "--prefix=$prefix" --enable-static --disable-shared --as=nasm \
    --disable-examples --disable-tools --disable-docs --disable-unit-tests --disable-vp8 \
    --disable-vp9-decoder --disable-webm-io --disable-libyuv &&
    quietly libvpx make -j2 && quietly libvpx make install)
  # No -lpthread for FFmpeg to pass on: CMake would take it for the DLL's import library, while
  # the static linking brings the threads library in by itself.
  sed -i 's/ -lpthread//' "$prefix/lib/pkgconfig/vpx.pc"
}

# Opus, the sound of .webm captures (with _FORTIFY_SOURCE at 0: its configure would set it to
# 2, whose checks MinGW's C library lacks).
build_opus() {
  local src
  src=$(fetch_source opus)
  (cd "$src" && quietly opus ./configure "--host=$host" "CC=$cc" "CFLAGS=-O2 -D_FORTIFY_SOURCE=0" "--prefix=$prefix" \
    --disable-shared --enable-static --disable-doc --disable-extra-programs --disable-stack-protector &&
    quietly opus make -j2 && quietly opus make install)
}

# FFmpeg with the capture formats and no more: Matroska (HuffYUV, FFV1, MagicYUV, Ut Video,
# lossless H.264; FLAC), .mp4 (H.264, its own AAC) and .webm (VP9, Opus). x264 makes it GPL.
build_ffmpeg() {
  local src
  src=$(fetch_source ffmpeg)
  mkdir -p "$deps/obj/ffmpeg"
  (cd "$deps/obj/ffmpeg" && quietly ffmpeg "$src/configure" --enable-cross-compile --target-os=mingw32 \
    --arch=x86_64 "--cross-prefix=$host-" "--cc=$cc" "--cxx=$cxx" "--prefix=$prefix" --enable-static \
    --disable-shared --disable-programs --disable-doc --disable-network --disable-autodetect \
    --disable-everything --disable-x86asm --disable-debug --disable-avdevice --disable-avfilter \
    --disable-postproc --pkg-config=pkg-config --pkg-config-flags=--static --enable-gpl --enable-libx264 \
    --enable-libvpx --enable-libopus \
    --enable-encoder=ffvhuff,ffv1,flac,magicyuv,utvideo,libx264,libx264rgb,aac,libvpx_vp9,libopus \
    --enable-muxer=matroska,mp4,webm --enable-protocol=file &&
    quietly ffmpeg make -j2 && quietly ffmpeg make install)
  # The mark of this FFmpeg (one built before the encoders lacks it and is built again).
  echo "matroska mp4 webm" >"$prefix/lib/ffmpeg-capture-formats.txt"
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
  build_once x264 libx264.a
  build_once libvpx libvpx.a
  build_once opus libopus.a
  build_once ffmpeg ffmpeg-capture-formats.txt
}

# The native program and data generator (build/, as scripts/play.sh makes it): the data set
# is the same on every system, and the test compares with the native frames.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

build_native() {
  native scripts/install-deps.sh
  [ -f build/build.ninja ] || native cmake -S . -B build -G Ninja "${launcher[@]}" >/dev/null
  native cmake --build build --target vrk vrkdata
}

# vrk.exe, vrkdata.exe and the tools, linked statically: the programs need no DLLs beside them.
build_program() {
  cross cmake -S "$root" -B "$out/build" -G Ninja "-DCMAKE_TOOLCHAIN_FILE=$toolchain" "-DCMAKE_FIND_ROOT_PATH=$prefix" \
    "-DCMAKE_PREFIX_PATH=$prefix" -DVRK_BUILD_TESTS=OFF -DVRK_BUILD_BENCH=OFF -DVRK_INSTALLED_DATA_DIR= \
    "-DCMAKE_EXE_LINKER_FLAGS=-static -static-libgcc -static-libstdc++" \
    "-DCMAKE_CXX_STANDARD_LIBRARIES=-lole32 -lrpcrt4 -lbcrypt -luser32" "${launcher[@]}" >/dev/null
  cross cmake --build "$out/build" --target vrk vrkdata vrkpic vrkview vrkmusic_tool
}

# build-win/vrk-windows.zip: one folder with the programs (stripped), the data set beside
# them (so vrk.exe started there finds VRK.INI) and README.txt.
pack_zip() {
  local stage=$out/stage/vrk-windows
  rm -rf "$out/stage" "$out/vrk-windows.zip"
  mkdir -p "$stage"
  build/tools/vrkdata/vrkdata "$stage" >/dev/null
  local exe
  for exe in vrk tools/vrkdata/vrkdata tools/vrkpic/vrkpic tools/vrkview/vrkview tools/vrkmusic/vrkmusic; do
    $host-strip -o "$stage/$(basename "$exe").exe" "$out/build/$exe.exe"
  done
  sed -e "s/@VERSION@/$(version)/" packaging/windows/README.txt | sed 's/$/\r/' >"$stage/README.txt"
  (cd "$out/stage" && zip -qr9 "$out/vrk-windows.zip" vrk-windows)
  echo "$out/vrk-windows.zip: $(du -k "$out/vrk-windows.zip" | cut -f1) kB"
}

version() { sed -n -E 's/^project\(vrk VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt"; }

wine_program() {
  if command -v wine64 >/dev/null; then echo wine64; else echo /usr/lib/wine/wine64; fi
}

# Becomes Wine running "$@" in build-win/wine, quiet, with Ctrl+C (SIGINT) heard even when
# started in the background.
wine_exec() {
  exec env --default-signal=INT "WINEPREFIX=$out/wine" WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=" \
    "$(wine_program)" "$@"
}

wine_run() { (wine_exec "$@"); }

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

# vrkdata.exe (its sector runs in child processes of its own) makes the native data set, file
# for file.
test_vrkdata() {
  local dir=$out/test
  local start=$SECONDS
  wine_run "$dir/vrk-windows/vrkdata.exe" "$dir/windows-data" >/dev/null
  echo "vrkdata.exe under Wine: $((SECONDS - start)) s"
  build/tools/vrkdata/vrkdata "$dir/native-data" >/dev/null
  diff -r "$dir/native-data" "$dir/windows-data"
  echo "vrkdata.exe under Wine: $(find "$dir/windows-data" -type f | wc -l) files, the same as native"
}

# Short .mp4 and .webm captures (Escape held from tick 100 hurries through the show): ffprobe
# reads one picture per tick shown, the sound, and the pictures' duration give or take an
# audio frame.
test_capture() {
  local dir=$out/test ext
  for ext in mp4 webm; do
    rm -f "$dir/short.$ext"
    (cd "$dir/vrk-windows" && wine_run ./vrk.exe --hold escape@100 --capture "$dir/short.$ext" \
      --frame-hashes "$dir/short-hashes.txt" >/dev/null)
    local ticks frames duration audio
    ticks=$(awk 'NR == 1 { first = $1 } { last = $1 } END { print last - first + 1 }' "$dir/short-hashes.txt")
    frames=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 \
      "$dir/short.$ext")
    duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$dir/short.$ext")
    audio=$(ffprobe -v error -select_streams a:0 -count_packets -show_entries stream=codec_name,nb_read_packets \
      -of csv=p=0 "$dir/short.$ext")
    echo "short .$ext by vrk.exe: $frames pictures for $ticks ticks, $duration s, sound ${audio/,/: } packets"
    if [ "$frames" != "$ticks" ] || [[ ! ${audio##*,} =~ ^[1-9][0-9]*$ ]] ||
       ! awk -v d="$duration" -v t="$ticks" 'BEGIN { exit !(d - t / 70 < 0.05 && t / 70 - d < 0.05) }'; then
      echo "the .$ext capture under Wine does not hold its ticks' pictures and sound" >&2
      return 1
    fi
  done
}

# Ctrl+C in a console (Wine turns SIGINT into the console's Ctrl+C event): the headless show
# stops after its frames so far, saying so in Windows words, with status 130 as on Linux.
test_ctrl_c() {
  local dir=$out/test
  rm -f "$dir/ctrl-c-hashes.txt"
  (cd "$dir/vrk-windows" && wine_exec ./vrk.exe --headless --frame-hashes "$dir/ctrl-c-hashes.txt" \
    >/dev/null 2>"$dir/ctrl-c-err.txt") &
  local vrk=$! i
  for ((i = 0; i < 600; i++)); do
    [ "$(wc -l 2>/dev/null <"$dir/ctrl-c-hashes.txt" || echo 0)" -ge 70 ] && break
    sleep 0.1
  done
  kill -INT "$vrk"
  local status=0
  wait "$vrk" || status=$?
  local said
  said=$(tr -d '\r' <"$dir/ctrl-c-err.txt" | tail -n1)
  echo "Ctrl+C under Wine: status $status, \"$said\""
  if [ "$status" -ne 130 ] || [[ ! $said =~ ^vrk:\ interrupted\ by\ Ctrl\+C\ at\ tick\ [0-9]+$ ]]; then
    echo "Ctrl+C did not stop vrk.exe as it should" >&2
    return 1
  fi
}

# The mean brightness of the virtual display's screen (0 black to 1 white), its picture kept as $1.
screen_brightness() {
  import -display "$DISPLAY" -window root "$1"
  convert "$1" -colorspace Gray -format '%[fx:mean]' info:
}

# Waits up to $2 seconds for the output file $1 to hold the line matching $3.
wait_for_line() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    grep -q "$3" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "no line \"$3\" in $1 after $2 s" >&2
  return 1
}

# Ends the prefix's Wine session: the headless runs before start one without a display, and a
# window asked for in it cannot reach the virtual display ("Couldn't create window").
end_wine_session() {
  local server
  server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
  WINEPREFIX="$out/wine" "$server" -k 2>/dev/null || true
  WINEPREFIX="$out/wine" "$server" -w 2>/dev/null || true
}

# The window on a virtual display: vrk.exe opens it on the sound set-up screen, Enter starts the
# show, a frame of it is lit, F11 makes it fullscreen, F12 saves the frame in the Windows
# pictures folder (a path with Windows separators), Escape held hurries to the end and the
# program ends by itself, keeping "fullscreen 1" in %APPDATA%\vrk\settings. Pictures of the
# screen stay in build-win/test/window.
test_window() {
  local dir=$out/test/window
  rm -rf "$dir"
  mkdir -p "$dir"
  local users=$out/wine/drive_c/users
  rm -rf "$users"/*/AppData/Roaming/vrk "$users"/*/Pictures/vrk
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>/dev/null &
  local xvfb=$!
  local i
  for ((i = 0; i < 100; i++)); do
    [ -s "$dir/display" ] && break
    sleep 0.1
  done
  export DISPLAY=:$(cat "$dir/display")
  end_wine_session
  (cd "$out/test/vrk-windows" && wine_exec ./vrk.exe >"$dir/out.txt" 2>&1) &
  local vrk=$! window=""
  for ((i = 0; i < 600; i++)); do
    window=$(xdotool search --onlyvisible --name '^VRK' 2>/dev/null | head -n1) || true
    [ -n "$window" ] && break
    sleep 0.1
  done
  local status=0 lit
  if [ -z "$window" ]; then
    echo "no VRK window on the virtual display" >&2
    status=1
  else
    sleep 2
    echo "window under Wine: set-up screen, brightness $(screen_brightness "$dir/1-setup.png")"
    xdotool windowfocus --sync "$window" key Return
    sleep 4
    lit=$(screen_brightness "$dir/2-show.png")
    echo "window under Wine: the show 4 s after Enter, brightness $lit"
    awk -v b="$lit" 'BEGIN { exit !(b > 0.01) }' || { echo "the show's frame is black" >&2; status=1; }
    xdotool key F11
    sleep 2
    echo "window under Wine: fullscreen after F11, brightness $(screen_brightness "$dir/3-fullscreen.png")"
    xdotool key F12
    wait_for_line "$dir/out.txt" 20 "vrk: saved" || status=1
    xdotool keydown Escape
    sleep 4
    xdotool keyup Escape
  fi
  for ((i = 0; i < 600; i++)); do
    kill -0 "$vrk" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$vrk" 2>/dev/null; then
    echo "vrk.exe did not end after Escape" >&2
    screen_brightness "$dir/4-stuck.png" >/dev/null
    kill "$vrk"
    status=1
  fi
  wait "$vrk" || { echo "vrk.exe ended with status $?" >&2; status=1; }
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  tr -d '\r' <"$dir/out.txt" | grep '^vrk:' | sed 's/^/  /' || true  # the program's own lines
  local saved shot
  saved=$(tr -d '\r' <"$dir/out.txt" | sed -n 's/^vrk: saved //p')
  if [[ ! $saved =~ ^C:\\users\\[^/\\]+\\Pictures\\vrk\\vrk-[0-9]{8}\.png$ ]]; then
    echo "F12 did not save the frame in the Windows pictures folder: \"$saved\"" >&2
    status=1
  fi
  shot=$(ls "$users"/*/Pictures/vrk/vrk-*.png 2>/dev/null | head -n1)
  [ -n "$shot" ] || { echo "no F12 picture in $users/*/Pictures/vrk" >&2; status=1; }
  cat "$users"/*/AppData/Roaming/vrk/settings 2>/dev/null | tr -d '\r' | grep -qx "fullscreen 1" ||
    { echo "no \"fullscreen 1\" in $users/*/AppData/Roaming/vrk/settings" >&2; status=1; }
  [ "$status" -eq 0 ] && echo "window under Wine: set-up screen, Enter, a lit frame, F12 saved $saved, Escape ended it, fullscreen kept in the settings"
  return "$status"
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
test_vrkdata
test_capture
test_ctrl_c
test_window
