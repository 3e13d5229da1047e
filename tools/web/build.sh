#!/bin/sh
# The whole web build into BUILD_DIR: the libraries' sources (once), the libraries for wasm32
# (once), the game's module, then the site in BUILD_DIR/site. With a TARGET, that target of the
# web build in place of the module and the site (the Node unit tests: offroad_unit_tests).
# Usage: build.sh BUILD_DIR JOBS [TARGET]
set -eu
build="$1"
jobs="${2:-4}"
target="${3:-}"
here=$(dirname "$(realpath "$0")")
mkdir -p "$build"
build=$(realpath "$build")
. "$here/emscripten_env.sh"
# Sources are needed only for a library not yet built: a prefix carried over from an earlier build
# (every library's stamp present) needs no fetch.
libs_built=yes
for lib in zlib libpng sqlite bullet sndfile sdl2; do
    [ -f "$build/prefix/stamps/$lib" ] || libs_built=no
done
if [ "$libs_built" = no ] && [ ! -f "$build/src/fetched" ]; then
    "$here/fetch_sources.sh" "$build" libsdl2 bullet sqlite3 libpng1.6 zlib libsndfile
    touch "$build/src/fetched"
fi
"$here/build_libs.sh" "$build" "$jobs"
if [ ! -f "$build/CMakeCache.txt" ]; then
    emcmake cmake -S "$here/../.." -B "$build" -DCMAKE_BUILD_TYPE=Release -DOFFROAD_WEB_PREFIX="$build/prefix"
fi
if [ -n "$target" ]; then
    cmake --build "$build" -j "$jobs" --target "$target"
    exit 0
fi
cmake --build "$build" -j "$jobs" --target offroad
"$here/make_site.sh" "$build"
