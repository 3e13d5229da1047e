#!/bin/sh
# Builds the libraries the game links for wasm32 from their Debian sources (fetched by
# fetch_sources.sh) into BUILD_DIR/prefix, once: a library whose stamp is there is not built again.
# Lean builds: static only, no programs, tests or demos, and only the SDL2 subsystems the game uses.
# Every object is compiled with -pthread: a threaded module links only objects built for shared
# memory.
# Usage: build_libs.sh BUILD_DIR JOBS
set -eu
build=$(realpath "$1")
jobs="${2:-4}"
here=$(dirname "$(realpath "$0")")
src="$build/src"
prefix="$build/prefix"
stamps="$prefix/stamps"
. "$here/emscripten_env.sh"
mkdir -p "$prefix/include" "$prefix/lib" "$stamps" "$build/libs"

flags="-O2 -pthread"
cmake_common="-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$prefix -DCMAKE_PREFIX_PATH=$prefix \
 -DCMAKE_FIND_ROOT_PATH=$prefix -DBUILD_SHARED_LIBS=OFF"
# CMake takes the first configure's flags from the environment.
export CFLAGS="$flags" CXXFLAGS="$flags"

done_once() { [ -f "$stamps/$1" ]; }
mark() { touch "$stamps/$1"; }

if ! done_once zlib; then
    # The Debian tarball lacks a folder its CMake file names; its configure script builds it.
    rm -rf "$build/libs/zlib" && cp -r "$src/zlib" "$build/libs/zlib"
    (cd "$build/libs/zlib" && CFLAGS="$flags" emconfigure ./configure --static --prefix="$prefix" >/dev/null &&
        emmake make -j"$jobs" libz.a >/dev/null && emmake make install >/dev/null)
    mark zlib
fi

if ! done_once libpng; then
    # shellcheck disable=SC2086
    emcmake cmake -S "$src/libpng1.6" -B "$build/libs/libpng" $cmake_common -DPNG_SHARED=OFF -DPNG_STATIC=ON \
        -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON \
        -DSKIP_INSTALL_FILES=ON -DZLIB_ROOT="$prefix" >/dev/null
    cmake --build "$build/libs/libpng" -j "$jobs" --target install >/dev/null
    mark libpng
fi

# The stamp's number changes with SQLite's flags, so an existing prefix gets the new build.
if ! done_once sqlite.2; then
    # The Debian source is the full tree: the one-file amalgamation is made on the host first.
    amalgam="$build/libs/sqlite-host"
    if [ ! -f "$amalgam/sqlite3.c" ]; then
        rm -rf "$amalgam" && mkdir -p "$amalgam"
        (cd "$amalgam" && "$src/sqlite3/configure" --disable-tcl >/dev/null && make sqlite3.c >/dev/null)
    fi
    # shellcheck disable=SC2086
    emcc $flags -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_WAL_SYNCHRONOUS=1 \
        -include "$here/sqlite_page.h" -c "$amalgam/sqlite3.c" -o "$build/libs/sqlite3.o"
    emar rcs "$prefix/lib/libsqlite3.a" "$build/libs/sqlite3.o"
    cp "$amalgam/sqlite3.h" "$amalgam/sqlite3ext.h" "$prefix/include/"
    mark sqlite.2
fi

if ! done_once bullet; then
    # shellcheck disable=SC2086
    emcmake cmake -S "$src/bullet" -B "$build/libs/bullet" $cmake_common -DBUILD_BULLET2_DEMOS=OFF \
        -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_EXTRAS=OFF \
        -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
        -DINSTALL_LIBS=ON -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF >/dev/null
    cmake --build "$build/libs/bullet" -j "$jobs" --target install >/dev/null
    mark bullet
fi

if ! done_once sndfile; then
    # WAV is all the game reads and writes: no external codecs.
    # shellcheck disable=SC2086
    emcmake cmake -S "$src/libsndfile" -B "$build/libs/sndfile" $cmake_common -DBUILD_PROGRAMS=OFF \
        -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_EXTERNAL_LIBS=OFF -DENABLE_MPEG=OFF \
        -DENABLE_CPACK=OFF -DENABLE_PACKAGE_CONFIG=ON -DINSTALL_MANPAGES=OFF >/dev/null
    cmake --build "$build/libs/sndfile" -j "$jobs" --target install >/dev/null
    mark sndfile
fi

if ! done_once sdl2; then
    # Window, GL context, events, touch, game pads and the audio device; no threads means no
    # workers, so threads are asked for by name.
    # shellcheck disable=SC2086
    emcmake cmake -S "$src/libsdl2" -B "$build/libs/sdl2" $cmake_common -DSDL_SHARED=OFF -DSDL_STATIC=ON \
        -DSDL_TEST=OFF -DSDL_PTHREADS=ON -DSDL_THREADS=ON -DSDL_VIDEO=ON -DSDL_EVENTS=ON -DSDL_JOYSTICK=ON \
        -DSDL_AUDIO=ON -DSDL_TIMERS=ON -DSDL_HAPTIC=OFF -DSDL_POWER=OFF -DSDL_SENSOR=OFF -DSDL_LOCALE=OFF \
        -DSDL_HIDAPI=OFF -DSDL_FILE=ON -DSDL_FILESYSTEM=ON -DSDL_MISC=ON >/dev/null
    cmake --build "$build/libs/sdl2" -j "$jobs" --target install >/dev/null
    mark sdl2
fi

# The header-only libraries come from the host's packages: the cross build sees only the prefix.
for h in glm nlohmann CLI stb; do
    [ -d "$prefix/include/$h" ] || cp -r "/usr/include/$h" "$prefix/include/$h"
done
