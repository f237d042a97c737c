#!/usr/bin/env bash
# Builds what a person downloads and installs:
#   ./package.sh [deb]     the Debian package of a release build, for this machine
#   ./package.sh arm64     the Debian package for arm64 (any architecture for which a system
#                          of harness/systems.ini builds it), built natively in a Debian root of
#                          that architecture under emulation (tools/roots.sh; no root rights
#                          needed once the machine is set up for the roots: docs/systems.md)
#   ./package.sh windows   a zip of the Windows program
#   ./package.sh web       the web page, as a folder to serve, and a zip of it
#   ./package.sh here      the downloads this machine builds by itself (its .deb, the Windows
#                          zip and the web page's zip) in one folder with their SHA256SUMS, and
#                          the page's folder to serve as site/ beside them
#   ./package.sh all       the same with every other architecture's .deb as well
# Each prints where it put what it built; tools/artefacts.sh names the places. Each function
# below prints the path of what it built.
# Every timestamp in a download is the changelog's date (SOURCE_DATE_EPOCH), so the same
# source gives the same bytes in any folder.
set -euo pipefail
cd "$(dirname "$0")"
# shellcheck source=tools/common.sh
. tools/common.sh

release_epoch() {
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)
    export SOURCE_DATE_EPOCH
}

project_version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

# A zip of the folder PARENT/NAME, written to OUTPUT (absolute), whose bytes depend on the
# files alone: entries sorted, every time the release's, modes fixed, no owner or other extra
# fields, no directory entries.
reproducible_zip() {
    local parent=$1 name=$2 output=$3
    rm -f "$output"
    find "$parent/$name" -type d -exec chmod 0755 {} + -o -type f -exec chmod 0644 {} +
    find "$parent/$name" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
    (cd "$parent" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -q -X -D -@ "$output")
}

# Debian's own compiler and linker flags with every hardening feature on, and the binary
# stripped as Debian strips.
package_deb() {
    ensure_packages "${DebBuildPackages[@]}"
    release_epoch
    # dpkg-buildflags maps this folder to "." (-ffile-prefix-map), keeping it out of the binary.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    flags() { dpkg-buildflags --get "$1"; }
    # CMake reads CXXFLAGS only on a first configure and never CPPFLAGS: they go in explicitly.
    quietly cmake --preset release \
        -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)"
    quietly cmake --build --preset release --parallel "$(nproc)"
    (cd build/release && quietly cpack -G DEB)
    local deb
    deb=$(artefact Deb "$(project_version build/release)")
    [ -f "$deb" ] || { echo "package.sh: cpack made no $deb" >&2; exit 1; }
    echo "$deb"
}

# The same package for another ARCHITECTURE, built natively in a root of the system that
# builds it, as package_deb builds here: Debian's flags and the release's libraries of that
# architecture. The tree's build folder there comes back as build/release-ARCHITECTURE.
package_deb_for() {
    local architecture=$1 system why deb
    system=$(bash tools/roots.sh builder "$architecture")
    ensure_packages "${SystemsPackages[@]}"
    ensure_roots_setup
    why=$(bash tools/roots.sh missing "$system")
    [ -z "$why" ] || { echo "package.sh: no $architecture package: $why" >&2; exit 1; }
    bash tools/roots.sh package "$system"
    deb=$(artefact Deb "$(project_version "build/release-$architecture")" "$architecture")
    [ -f "$deb" ] || { echo "package.sh: the $system root made no $deb" >&2; exit 1; }
    echo "$deb"
}

# The one .exe, stripped, with the licence and a short text on running it. The linker takes
# the PE header's timestamp from SOURCE_DATE_EPOCH.
package_windows() {
    ensure_packages "${WindowsBuildPackages[@]}"
    release_epoch
    tools/freeglut_windows.sh
    # Configured afresh: the toolchain's flags take effect only in a new cache.
    rm -f build/windows/CMakeCache.txt
    build_preset windows
    local version name stage windows_zip
    version=$(project_version build/windows)
    windows_zip=$PWD/$(artefact WindowsZip "$version")
    name=$(basename "$windows_zip" .zip)
    stage=$PWD/build/windows/package
    rm -rf "$stage"
    quietly cmake --install build/windows --prefix "$stage/install" --strip
    mkdir -p "$stage/$name"
    cp "$stage/install/bin/interactive-rectangle.exe" "$stage/$name/"
    # Windows' own editors read either line ending; CRLF suits its older ones too.
    sed 's/$/\r/' LICENSE >"$stage/$name/LICENSE.txt"
    sed 's/$/\r/' build/windows/README.txt >"$stage/$name/README.txt"
    reproducible_zip "$stage" "$name" "$windows_zip"
    rm -rf "$stage"
    echo "${windows_zip#"$PWD"/}"
}

# The page, the program (WebAssembly inside its script) and the icon: a folder to serve as
# static files, or to open from disk; and the same folder zipped for download.
package_web() {
    ensure_web_build
    release_epoch
    build_preset web
    local site version name stage web_zip
    version=$(project_version build/web)
    site=$(artefact WebSite "$version")
    rm -rf "$site"
    mkdir -p "$site"
    node web/seal_page.mjs web/index.html build/web/src/interactive-rectangle.js \
        build/web/texts/colour-keys.html >"$site/index.html"
    cp packaging/interactive-rectangle.svg "$site/icon.svg"
    web_zip=$PWD/$(artefact WebZip "$version")
    name=$(basename "$web_zip" .zip)
    stage=$PWD/build/web/package
    rm -rf "$stage"
    mkdir -p "$stage"
    cp -r "$site" "$stage/$name"
    reproducible_zip "$stage" "$name" "$web_zip"
    rm -rf "$stage"
    echo "$site"
}

# The downloads in one folder, with the checksums a person verifies them by: this machine's,
# and with "all" every other architecture's .deb. In a subshell, so that its traps and
# variables end with it.
package_dist() (
    which=$1
    # The other architectures' builds (ARCHITECTURE:PID), and the folder where each says its
    # package.
    other_builds=()
    deb=$(package_deb)
    downloads=("$deb")
    if [ "$which" = all ]; then
        # The other architectures' packages build in their roots, under emulation, the longest
        # part of this: this machine builds its own downloads meanwhile. What they need of this
        # machine is installed first, so that no two installs meet.
        ensure_packages "${SystemsPackages[@]}"
        ensure_roots_setup
        other_debs=$(mktemp -d)
        # Where this ends early, the builds in the roots stop too (they remove their copies).
        # shellcheck disable=SC2154 # other is the loop's own
        trap 'for other in "${other_builds[@]}"; do
                pkill -TERM -P "${other#*:}" 2>/dev/null || true
            done
            wait
            rm -rf "$other_debs"' EXIT
        for architecture in $(bash tools/roots.sh builders); do
            [ "$architecture" = "$(dpkg --print-architecture)" ] && continue
            (package_deb_for "$architecture" >"$other_debs/$architecture") &
            other_builds+=("$architecture:$!")
        done
    fi
    windows_zip=$PWD/$(package_windows)
    web_site=$(package_web)
    web_zip=$PWD/$(artefact WebZip "$(project_version build/web)")
    failed=
    for other in "${other_builds[@]}"; do
        wait "${other#*:}" || failed+=" ${other%%:*}"
    done
    [ -z "$failed" ] || { echo "package.sh: no package for:$failed" >&2; exit 1; }
    for other in "${other_builds[@]}"; do
        downloads+=("$(cat "$other_debs/${other%%:*}")")
    done
    downloads+=("$windows_zip" "$web_zip")
    dist=$(artefact Dist)
    rm -rf "$dist"
    mkdir -p "$dist"
    cp "${downloads[@]}" "$dist/"
    cp -r "$web_site" "$dist/site"
    (cd "$dist" && for download in "${downloads[@]}"; do basename "$download"; done |
        xargs sha256sum -- >SHA256SUMS)
    echo "$dist"
)

case "${1:-deb}" in
    deb | "$(dpkg --print-architecture)") package_deb ;;
    windows) package_windows ;;
    web) package_web ;;
    here | all) package_dist "$1" ;;
    *)
        if bash tools/roots.sh builder "$1" >/dev/null 2>&1; then
            package_deb_for "$1"
        else
            echo "usage: $0 [deb | $(bash tools/roots.sh builders | tr '\n' ' ')| windows | web | here | all]" >&2
            exit 2
        fi
        ;;
esac
