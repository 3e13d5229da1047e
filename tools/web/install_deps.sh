#!/bin/sh
# Installs the Debian packages the web build and its browser tests need, only those that are
# missing: the packaged Emscripten and its optimiser, dpkg-source and Tcl (to unpack the library
# sources and make SQLite's one-file source), Debian's chromium for the browser tests, and npm
# where no npm came with Node.js.
set -e
PACKAGES="emscripten binaryen dpkg-dev tcl chromium fonts-dejavu-core"
command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm"
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
