#!/bin/sh
# Fetches the Debian sources of the libraries the web build compiles for wasm32, through a private
# source list and apt state folder inside the build folder: the system's apt configuration is left
# as it is. The private list names the same archives and suites as the system's own binary entries,
# as source entries, so no archive address is written into the repository.
# Usage: fetch_sources.sh BUILD_DIR PACKAGE...
set -eu
build="$1"
shift
apt_dir="$build/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$build/src"
out="$apt_dir/sources.list.d/web.sources"
: >"$out"
# deb822 entries: every stanza that carries binary packages gets a source twin.
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb([ \t\n]|$)/ {
             sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$out"
done
# One-line entries: "deb [options] uri suite components" becomes "deb-src ...".
lines="$apt_dir/sources.list"
: >"$lines"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[ \t]*deb[ \t]/deb-src /p' "$f" >>"$lines"
done
apt_opts="-o Dir::Etc::SourceList=$lines -o Dir::Etc::SourceParts=$apt_dir/sources.list.d \
 -o Dir::State=$apt_dir -o Dir::State::Lists=$apt_dir/lists -o Dir::Cache=$apt_dir/cache \
 -o Dir::State::status=/var/lib/dpkg/status -o Debug::NoLocking=1 -o APT::Sandbox::User=root"
# shellcheck disable=SC2086
apt-get $apt_opts -qq update
cd "$build/src"
for p in "$@"; do
    # shellcheck disable=SC2086
    apt-get $apt_opts -qq --download-only source "$p"
done
for dsc in *.dsc; do
    dir=$(basename "$dsc" .dsc | sed 's/_[^_]*$//')
    [ -d "$dir" ] && continue
    dpkg-source -x --no-check "$dsc" "$dir" >/dev/null
done
