#!/usr/bin/env bash
# Builds what a person downloads and installs:
#   ./package.sh [deb]     the Debian package of a release build, in build/release/
#   ./package.sh windows   a zip of the Windows program, in build/windows/
#   ./package.sh web       the web page, in build/web/site/
set -euo pipefail
cd "$(dirname "$0")"
. tools/common.sh

# Debian's own compiler and linker flags with every hardening feature on, the binary stripped
# as Debian strips, and every timestamp taken from the changelog, so that the same source
# gives the same bytes in any folder.
package_deb() {
    ensure_packages "${DebBuildPackages[@]}"
    # dpkg-buildflags maps this folder to "." (-ffile-prefix-map), keeping it out of the binary.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    flags() { dpkg-buildflags --get "$1"; }
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)
    export SOURCE_DATE_EPOCH
    # CMake reads CXXFLAGS only on a first configure and never CPPFLAGS: they go in explicitly.
    quietly cmake --preset release \
        -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)"
    quietly cmake --build --preset release --parallel "$(nproc)"
    (cd build/release && quietly cpack -G DEB)
    ls build/release/*.deb
}

# The one .exe, stripped, with the licence and a short text on running it.
package_windows() {
    ensure_packages "${WindowsBuildPackages[@]}"
    tools/freeglut_windows.sh
    build_preset windows
    local version name stage
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
    name=interactive-rectangle-$version-win64
    stage=build/windows/package
    rm -rf "$stage" "build/windows/$name.zip"
    quietly cmake --install build/windows --prefix "$stage/install" --strip
    mkdir -p "$stage/$name"
    cp "$stage/install/bin/interactive-rectangle.exe" "$stage/$name/"
    # Windows' own editors read either line ending; CRLF suits its older ones too.
    sed 's/$/\r/' LICENSE >"$stage/$name/LICENSE.txt"
    sed -e "s/@VERSION@/$version/" -e 's/$/\r/' packaging/windows-readme.txt \
        >"$stage/$name/README.txt"
    (cd "$stage" && cmake -E tar cf "../$name.zip" --format=zip "$name")
    rm -rf "$stage"
    ls "build/windows/$name.zip"
}

# The page, the program (WebAssembly inside its script) and the icon: a folder to serve as
# static files, or to open from disk.
package_web() {
    ensure_web_build
    build_preset web
    local site=build/web/site
    rm -rf "$site"
    mkdir -p "$site"
    cp web/index.html build/web/src/interactive-rectangle.js "$site/"
    cp packaging/interactive-rectangle.svg "$site/icon.svg"
    ls -d "$site"
}

case "${1:-deb}" in
    deb) package_deb ;;
    windows) package_windows ;;
    web) package_web ;;
    *)
        echo "usage: $0 [deb | windows | web]" >&2
        exit 2
        ;;
esac
