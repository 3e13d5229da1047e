#!/bin/sh
# Installs the Debian packages the build needs, only those that are missing. With "arm64": the cross
# compiler, linker and emulator of the 64-bit ARM build instead (its libraries go into a sysroot).
# With "web": the packaged Emscripten and its optimiser, dpkg-source and Tcl (to unpack the library
# sources and make SQLite's one-file source), GoogleTest's sources for the Node unit tests, Debian's
# chromium for the browser tests with a face for the page's own text (the game's faces are in its
# content folder), and npm where no npm came with Node.js (without recommended packages: chromium's
# would pull in a desktop).
set -e
PACKAGES="build-essential cmake pkg-config libbullet-dev libsqlite3-dev libpng-dev zlib1g-dev libglm-dev \
nlohmann-json3-dev libsdl2-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev libstb-dev \
libopenal-dev libsndfile1-dev libegl-dev libgles-dev libgl-dev libgl1-mesa-dri libegl-mesa0 xvfb xauth xdotool clang libclang-rt-14-dev"
RECOMMENDS=""
[ "${1:-}" = arm64 ] && PACKAGES="clang binutils-aarch64-linux-gnu qemu-user-static"
if [ "${1:-}" = web ]; then
    PACKAGES="emscripten binaryen dpkg-dev tcl chromium fonts-dejavu-core googletest"
    command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm"
    RECOMMENDS="--no-install-recommends"
fi
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $RECOMMENDS $missing
