#!/bin/sh
# Unpacks the arm64 builds of the project's libraries into a sysroot for the cross build.
# The packages come through apt's own configuration (the system's sources) with a private state
# folder that knows arm64 and nothing installed, so apt downloads each library with everything it
# needs, and the host's packages are never touched: dpkg -x unpacks the files without running
# anything. Usage: arm64_sysroot.sh SYSROOT
set -eu
SYSROOT="$1"
STATE="$SYSROOT.apt"
PACKAGES="libc6-dev libstdc++-12-dev libbullet-dev libsqlite3-dev libpng-dev zlib1g-dev libglm-dev \
nlohmann-json3-dev libsdl2-dev libcli11-dev libgtest-dev libgmock-dev libstb-dev libopenal-dev libsndfile1-dev \
libegl-dev libgles-dev libgl-dev libgl1-mesa-dri libegl-mesa0"
# Made again when the package list or this script changes.
STAMP="$SYSROOT/.made-by"
MADE_BY="$PACKAGES $(sha256sum <"$0")"
if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$MADE_BY" ]; then
    exit 0
fi

mkdir -p "$STATE/lists/partial" "$STATE/archives/partial"
: >"$STATE/status"
APT="-o APT::Architecture=arm64 -o APT::Architectures::=arm64 -o Dir::State=$STATE -o Dir::State::status=$STATE/status \
-o Dir::Cache=$STATE -o Dir::Cache::archives=$STATE/archives -o Debug::NoLocking=1 -o APT::Sandbox::User=root"
# shellcheck disable=SC2086
apt-get $APT update -qq
# shellcheck disable=SC2086
apt-get $APT install -y -qq --download-only --no-install-recommends $PACKAGES

rm -rf "$SYSROOT"
mkdir -p "$SYSROOT"
# The libraries' shlibs files name the package (and least version) each library comes from; a
# library with only a symbols file is named by its first line, with the package's version. The arm64
# package's dependencies are read from them.
: >"$SYSROOT/.shlibs"
for deb in "$STATE"/archives/*.deb; do
    dpkg-deb -x "$deb" "$SYSROOT"
    dpkg-deb -I "$deb" shlibs >>"$SYSROOT/.shlibs" 2>/dev/null || true
    version="$(dpkg-deb -f "$deb" Version | sed 's/-[^-]*$//')"
    dpkg-deb -I "$deb" symbols 2>/dev/null | grep -v '^[ *|#]' |
        sed -n "s/^\([^ ]*\)\.so\.\([^ ]*\) \([^ ]*\) .*/\1 \2 \3 (>= $version)/p" >>"$SYSROOT/.shlibs" || true
done
# Library links in the packages point at absolute paths of the machine they are installed on; in a
# sysroot they must stay inside it.
find "$SYSROOT" -type l | while read -r link; do
    target="$(readlink "$link")"
    case "$target" in
    /*) ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$SYSROOT$target")" "$link" ;;
    esac
done
rm -f "$STATE"/archives/*.deb
echo "$MADE_BY" >"$STAMP"
