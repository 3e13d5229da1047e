# Sourced by the web build's scripts: the packaged Emscripten's environment.
# The packaged compiler's system-library cache is read-only; a writable copy lives in the build
# folder. Node 20 finds the optimiser's packages only through NODE_PATH.
if [ -z "${EM_CACHE:-}" ]; then
    EM_CACHE="$build/em-cache"
fi
export EM_CACHE
if [ ! -d "$EM_CACHE/sysroot" ]; then
    mkdir -p "$EM_CACHE"
    cp -r /usr/share/emscripten/cache/. "$EM_CACHE/"
fi
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
