#!/bin/sh
# Builds the build folder's Debian package, unpacks it into a scratch root as dpkg would install
# it, and plays from there: the installed program must find its installed content (not the build
# tree's), check every level and finish one level headless.
# Usage: deb_install_test.sh BUILD_FOLDER [EMULATOR WORDS...]
set -eu
build="$1"
shift
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    exit 1
fi
deb="$(ls "$scratch"/out/offroad_*.deb)"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for needed in libc6 libstdc++6 libsdl2-2.0-0 libopenal1; do
    case "$depends" in
    *"$needed"*) ;;
    *) echo "the package does not depend on $needed" && exit 1 ;;
    esac
done

root="$scratch/root"
dpkg -x "$deb" "$root"
for path in usr/bin/offroad usr/share/offroad/content/levels/level_02.json usr/share/offroad/content/fonts/DejaVuSans.ttf \
    usr/share/offroad/content/fonts/LICENSE usr/share/applications/org.offroad.Offroad.desktop \
    usr/share/icons/hicolor/scalable/apps/org.offroad.Offroad.svg usr/share/metainfo/org.offroad.Offroad.metainfo.xml; do
    [ -e "$root/$path" ] || { echo "the package lacks /$path" && exit 1; }
done
version="$(dpkg-deb -f "$deb" Version)"
grep -q "release version=\"$version\"" "$root/usr/share/metainfo/org.offroad.Offroad.metainfo.xml" ||
    { echo "the metadata does not name version $version" && exit 1; }

# From a folder without content, so only the installed content can be found.
cd "$scratch"
out="$(env -u OFFROAD_CONTENT "$@" "$root/usr/bin/offroad" levels check 2>&1)" || { echo "$out" && exit 1; }
case "$out" in
*"$root/usr/share/offroad/content"*) ;;
*) echo "levels check did not read the installed content:" && echo "$out" && exit 1 ;;
esac
out="$(env -u OFFROAD_CONTENT "$@" "$root/usr/bin/offroad" --headless --autopilot --levels 1 --data-dir "$scratch/data" 2>&1)" ||
    { echo "$out" && exit 1; }
case "$out" in
*"finished in scene"*) echo "installed game: levels checked, one level finished" ;;
*) echo "the installed game finished no level:" && echo "$out" && exit 1 ;;
esac
