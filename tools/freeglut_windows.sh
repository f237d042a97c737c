#!/usr/bin/env bash
# Builds freeglut for 64-bit Windows from Debian's own source package, at the version pinned
# here, as a static library that installs GLUT's GL/glut.h, into build/deps/freeglut-windows;
# later builds reuse it until the pin changes. Debian packages no freeglut for Windows.
#
# apt gets a configuration of this script's own: the machine's sources, as deb-src entries,
# in a list of its own with package lists of its own, so the machine's apt setup is not
# changed. No root is needed.
set -euo pipefail
cd "$(dirname "$0")/.."

version=3.4.0-1
prefix=$PWD/build/deps/freeglut-windows
# A change of the toolchain file (its flags) builds it anew too.
stamp="$version $(sha256sum cmake/mingw-w64-x86_64.cmake | cut -c1-16)"
[ "$(cat "$prefix/version" 2>/dev/null)" = "$stamp" ] && exit 0

work=$PWD/build/deps/freeglut-work
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" \
    "$work/source"

# The machine's sources as deb-src: one-line entries and deb822 files alike.
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list"
done >"$work/apt/sources.list"
for sources in /etc/apt/sources.list.d/*.sources; do
    [ -f "$sources" ] &&
        sed 's/^Types:.*/Types: deb-src/' "$sources" >"$work/apt/sources.list.d/$(basename "$sources")"
done
apt=(-o "Dir::Etc::SourceList=$work/apt/sources.list"
    -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt/cache"
    -o "Debug::NoLocking=1")
# An index that cannot be had (a third-party source with no deb-src) need not stop this.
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
