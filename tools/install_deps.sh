#!/bin/sh
# Installs the Debian packages the build needs, only those that are missing. With "arm64": the cross
# compiler, linker and emulator of the 64-bit ARM build instead (its libraries go into a sysroot).
set -e
PACKAGES="build-essential cmake pkg-config libbullet-dev libsqlite3-dev libpng-dev zlib1g-dev libglm-dev \
nlohmann-json3-dev libsdl2-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev libstb-dev fonts-dejavu-core \
libopenal-dev libsndfile1-dev libegl-dev libgles-dev libgl-dev libgl1-mesa-dri libegl-mesa0 xvfb xauth xdotool clang libclang-rt-14-dev"
[ "${1:-}" = arm64 ] && PACKAGES="clang binutils-aarch64-linux-gnu qemu-user-static"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
