#!/usr/bin/env bash
# Builds what a person downloads and installs:
#   ./package.sh source    the Debian source package (debian/), of this tree
#   ./package.sh [deb]     this machine's Debian package, built from the source package with
#                          dpkg-buildpackage here
#   ./package.sh arm64     the Debian package for arm64 (any architecture for which a system
#                          of harness/systems.ini builds it), built from the source package by
#                          sbuild in a clean Debian root of that architecture, under emulation
#                          (tools/roots.sh; no root rights needed once the machine is set up for
#                          the roots: docs/systems.md)
#   ./package.sh windows   a zip of the Windows program
#   ./package.sh web       the web page, as a folder to serve, and a zip of it
#   ./package.sh here      the downloads this machine builds by itself (the source package, its
#                          .deb with its build's .buildinfo and .changes, the Windows zip and
#                          the web page's zip) in one folder with their SHA256SUMS, and the
#                          page's folder to serve as site/ beside them
#   ./package.sh all       the same with every architecture's .deb, each built by sbuild
#   ./package.sh sbuild ARCHITECTURE
#                          ARCHITECTURE's .deb by sbuild, from the source package already
#                          made (./package.sh source)
#   ./package.sh cross ARCHITECTURE
#                          ARCHITECTURE's .deb cross-built on this machine, from the
#                          source package, without emulation (build/cross/ARCHITECTURE)
# Each prints where it put what it built; tools/artefacts.sh names the places. Each function
# below prints the path of what it built.
# Every timestamp in a download is the changelog's date (SOURCE_DATE_EPOCH), so the same
# source gives the same bytes in any folder.
set -euo pipefail
cd "$(dirname "$0")"
# shellcheck source=tools/common.sh
. tools/common.sh

release_epoch() {
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -S Timestamp)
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

# The source package, of this tree as its files stand, without its builds, its npm packages
# and version control's files (as debian/source/options has dpkg-source leave them out of a
# tree of a person's own), unpacked in a folder named as Debian names a source tree, every
# file and folder of it dated with the newest entry (dpkg-source only clamps the times newer
# than it, and an entry written after a build is newer than the tree's folders), so that its
# bytes depend on the files alone. Made in a folder of its own and moved into place, so that
# a build reading the one made before (./package.sh runs beside each other in one tree) reads
# it whole.
package_source() {
    ensure_packages dpkg-dev
    release_epoch
    local version folder stage
    version=$(package_version)
    folder=$(dirname "$(artefact SourcePackage "$version")")
    mkdir -p "$folder"
    stage=$(mktemp -d "$folder.XXXXXX")
    mkdir "$stage/interactive-rectangle-$version"
    tar --exclude=./build --exclude=./.git --exclude=node_modules -c . |
        tar -C "$stage/interactive-rectangle-$version" -x
    find "$stage/interactive-rectangle-$version" -exec touch --no-dereference \
        --date="@$SOURCE_DATE_EPOCH" {} +
    (cd "$stage" && quietly dpkg-source -b "interactive-rectangle-$version") ||
        { rm -rf "$stage"; exit 1; }
    mv -f "$stage/$(basename "$(artefact SourceTarball "$version")")" \
        "$stage/$(basename "$(artefact SourcePackage "$version")")" "$folder/"
    rm -rf "$stage"
    artefact SourcePackage "$version"
}

# The version of the source package, which the newest entry of debian/changelog says.
package_version() {
    dpkg-parsechangelog -S Version
}

# This machine's .deb, from the source package SOURCE, as a person builds it on their own
# machine: dpkg-buildpackage in the tree that dpkg-source unpacks, with the build's packages
# installed here. Its folder keeps the .deb, the debug symbols' package, the .buildinfo, the
# .changes and the build's log.
package_deb() {
    local dsc=$1 version folder
    ensure_packages "${DebBuildPackages[@]}"
    version=$(package_version)
    folder=$(dirname "$(artefact Deb "$version")")
    rm -rf "$folder"
    mkdir -p "$folder"
    (cd "$folder" && quietly dpkg-source -x "$OLDPWD/$dsc" source)
    (cd "$folder/source" && DEB_BUILD_OPTIONS="parallel=$(nproc)" \
        dpkg-buildpackage --no-sign -b >../build.log 2>&1) || {
        cat "$folder/build.log" >&2
        echo "package.sh: dpkg-buildpackage failed (its log: $folder/build.log)" >&2
        exit 1
    }
    rm -rf "$folder/source"
    artefact Deb "$version"
}

# ARCHITECTURE's .deb, from the source package SOURCE, by sbuild in its unshare mode (no root
# rights) in the kept sbuild root of the system that builds that architecture's packages
# (harness/systems.ini): a clean Debian root with nothing but the build's packages, natively
# for the architecture, under qemu's handler where it is another than this machine's. Its
# folder keeps what package_deb's keeps, sbuild's log as the build's.
package_deb_in_sbuild() {
    local architecture=$1 dsc=$2 system why tarball version folder cpu
    system=$(bash tools/roots.sh builder "$architecture")
    why=$(bash tools/roots.sh missing "$system")
    [ -z "$why" ] || { echo "package.sh: no $architecture package: $why" >&2; exit 1; }
    tarball=$(bash tools/roots.sh sbuild-root "$architecture")
    version=$(package_version)
    folder=$(dirname "$(artefact Deb "$version" "$architecture")")
    rm -rf "$folder"
    mkdir -p "$folder"
    cpu=$(qemu_cpu "$architecture")
    # A release's sbuild names the changes' distribution after the changelog's.
    QEMU_CPU=$cpu nice -n 10 sbuild --chroot-mode=unshare --chroot="$tarball" \
        --arch="$architecture" --dist="$(dpkg-parsechangelog -S Distribution)" \
        --no-run-lintian --no-run-piuparts --no-run-autopkgtest --build-dir="$folder" \
        "$dsc" >"$folder/sbuild.out" 2>&1 || {
        cat "$folder/sbuild.out" >&2
        echo "package.sh: sbuild failed for $architecture (its output: $folder/sbuild.out)" >&2
        exit 1
    }
    # The log by its one name, rather than the link and the time-stamped file sbuild leaves.
    cp --dereference "$folder/interactive-rectangle_${version}_$architecture.build" "$folder/build.log"
    rm -f "$folder"/*.build "$folder/sbuild.out"
    artefact Deb "$version" "$architecture"
}

# ARCHITECTURE's .deb, from the source package SOURCE, cross-built on this machine without
# emulation (tools/roots/cross.sh): as a board's developer builds its package on a PC, in
# seconds where emulation takes minutes. Its folder keeps the .debs and the build's log.
package_deb_cross() {
    local architecture=$1 dsc=$2 version folder
    version=$(package_version)
    folder=$(dirname "$(artefact CrossDeb "$version" "$architecture")")
    mkdir -p "$folder"
    rm -f "$folder"/*.deb
    bash tools/roots.sh cross "$architecture" "$PWD/$dsc" "$folder" || {
        echo "package.sh: the cross-build failed for $architecture (its log: $folder/build.log)" >&2
        exit 1
    }
    artefact CrossDeb "$version" "$architecture"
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

# The downloads in one folder, with the checksums a person verifies them by: the source
# package, and this machine's .deb with the records of its build (here), or every
# architecture's, each built by sbuild (all); the Windows zip and the page's. In a subshell, so
# that its traps and variables end with it.
package_dist() (
    which=$1
    dsc=$(package_source)
    version=$(package_version)
    # The builds by sbuild (ARCHITECTURE:PID), the longest part of this under emulation: this
    # machine builds its other downloads meanwhile. What they need of this machine is
    # installed first, so that no two installs meet.
    builds=()
    architectures=("$machine_architecture")
    if [ "$which" = all ]; then
        ensure_packages "${SystemsPackages[@]}"
        ensure_roots_setup
        mapfile -t architectures < <(bash tools/roots.sh builders)
        # Where this ends early, the builds stop too.
        # shellcheck disable=SC2154 # build is the loop's own
        trap 'for build in "${builds[@]}"; do pkill -TERM -P "${build#*:}" 2>/dev/null || true; done
            wait' EXIT
        for architecture in "${architectures[@]}"; do
            (package_deb_in_sbuild "$architecture" "$dsc" >/dev/null) &
            builds+=("$architecture:$!")
        done
    else
        package_deb "$dsc" >/dev/null
    fi
    windows_zip=$PWD/$(package_windows)
    web_site=$(package_web)
    web_zip=$PWD/$(artefact WebZip "$(project_version build/web)")
    failed=
    for build in "${builds[@]}"; do
        wait "${build#*:}" || failed+=" ${build%%:*}"
    done
    [ -z "$failed" ] || { echo "package.sh: no package for:$failed" >&2; exit 1; }
    downloads=("$dsc" "$(artefact SourceTarball "$version")")
    for architecture in "${architectures[@]}"; do
        # Each build's .changes names its files: the packages, the debug symbols' among them,
        # and the .buildinfo.
        changes=$(artefact Changes "$version" "$architecture")
        downloads+=("$changes")
        while read -r file; do
            downloads+=("$(dirname "$changes")/$file")
        done < <(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* //p' "$changes")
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
    source) package_source ;;
    deb | "$machine_architecture") package_deb "$(package_source)" ;;
    windows) package_windows ;;
    web) package_web ;;
    here | all) package_dist "$1" ;;
    sbuild)
        # From the source package already made, as the package test builds one again.
        version=$(package_version)
        [ -f "$(artefact SourcePackage "$version")" ] || { echo "package.sh: no source package (./package.sh source)" >&2; exit 1; }
        package_deb_in_sbuild "${2:?the architecture}" "$(artefact SourcePackage "$version")"
        ;;
    cross)
        architecture=${2:?the architecture}
        bash tools/roots.sh builder "$architecture" >/dev/null
        ensure_packages "${SystemsPackages[@]}"
        ensure_roots_setup
        package_deb_cross "$architecture" "$(package_source)"
        ;;
    *)
        if bash tools/roots.sh builder "$1" >/dev/null 2>&1; then
            ensure_packages "${SystemsPackages[@]}"
            ensure_roots_setup
            package_deb_in_sbuild "$1" "$(package_source)"
        else
            echo "usage: $0 [source | deb | $(bash tools/roots.sh builders | tr '\n' ' ')| windows | web | here | all]" >&2
            exit 2
        fi
        ;;
esac
