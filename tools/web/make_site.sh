#!/bin/sh
# Puts the web site together in BUILD_DIR/site: the page and its files, the game's module and its
# content package, and the service worker with the list of every file and a version made from
# their contents.
# Usage: make_site.sh BUILD_DIR
set -eu
build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
pages="$here/../../platform/web/site"
site="$build/site"
rm -rf "$site.new"
mkdir -p "$site.new"
cp "$pages/index.html" "$pages/page.js" "$pages/manifest.webmanifest" "$pages/icon.svg" \
   "$pages/icon-192.png" "$pages/icon-512.png" "$site.new/"
for f in offroad.js offroad.wasm offroad.worker.js offroad.data; do
    cp "$build/$f" "$site.new/$f"
done
files=$(cd "$site.new" && ls | sort)
version=$(cd "$site.new" && cat $files | sha256sum | cut -c1-16)
list=$(printf '"./"'; for f in $files; do printf ', "%s"' "$f"; done)
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|[$list]|" "$pages/service_worker.js" >"$site.new/service_worker.js"
rm -rf "$site"
mv "$site.new" "$site"
echo "web site in $site (version $version)"
