#!/usr/bin/env bash
# Builds freeglut for 64-bit Windows from Debian's own source package, at the version pinned
# here, as a static library that installs GLUT's GL/glut.h, into build/deps/freeglut-windows;
# later builds reuse it until the pin changes. Debian packages no freeglut for Windows.
#
# One pin, Debian 12's source package, on every release that builds the Windows program: the
# zip is then the same bytes whichever release makes it, and Debian 12's source is the one
# this project's package sources serve (Debian 13's 3.4.0-4 is freeglut 3.4.0 as well, with
# packaging changes for Linux only).
#
# apt gets a configuration of this script's own: the machine's sources for the pinned release,
# as deb-src entries, with package lists of its own, so the machine's apt setup is not
# changed. No root is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/common.sh
. tools/common.sh

version=3.4.0-1
release=bookworm
prefix=$PWD/build/deps/freeglut-windows
# A change of the toolchain file (its flags) builds it anew too.
stamp="$version $(sha256sum cmake/mingw-w64-x86_64.cmake | cut -c1-16)"
[ "$(cat "$prefix/version" 2>/dev/null)" = "$stamp" ] && exit 0

work=$PWD/build/deps/freeglut-work
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" \
    "$work/source"

debian_sources deb-src "$release" >"$work/apt/sources.list.d/freeglut.sources"
: >"$work/apt/sources.list"
apt=(-o "Dir::Etc::SourceList=$work/apt/sources.list"
    -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt/cache"
    -o "Debug::NoLocking=1")
# An index that cannot be had need not stop this while the source package can.
apt-get "${apt[@]}" update -qq >"$work/apt-update.log" 2>&1 || cat "$work/apt-update.log" >&2
# apt checks the source package against the signed index before it unpacks it.
(cd "$work/source" && apt-get "${apt[@]}" source -qq "freeglut=$version" >"$work/apt-source.log" 2>&1) || {
    cat "$work/apt-source.log" >&2
    exit 1
}
tree=$(find "$work/source" -mindepth 1 -maxdepth 1 -type d -name 'freeglut-*')

cmake -S "$tree" -B "$work/build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON \
    -DFREEGLUT_REPLACE_GLUT=ON -DFREEGLUT_BUILD_DEMOS=OFF >"$work/configure.log" 2>&1 || {
    cat "$work/configure.log" >&2
    exit 1
}
cmake --build "$work/build" --parallel "$(nproc)" >"$work/build.log" 2>&1 || {
    cat "$work/build.log" >&2
    exit 1
}
cmake --install "$work/build" >/dev/null
echo "$stamp" >"$prefix/version"
rm -rf "$work"
