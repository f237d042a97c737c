#!/usr/bin/env bash
# Proves the downloads that ./package.sh built in this source tree's dist folder (./package.sh
# here: the source package and this machine's .deb; ./package.sh all: every architecture's .deb
# as well) reproducible and checks them as a distribution does. The source package, the Windows
# zip and the web site are built once more from a copy of the source in a folder of another path
# and compared byte for byte; this machine's .deb is built twice by reprotest from the source
# package, with the build's environment varied between the two; each other architecture's is
# cross-built on this machine and compared with the download (or built again by sbuild under
# emulation, where a cross-build differs in more). Then: SHA256SUMS; each .buildinfo's checksums
# those of its build's files; each package's fields, Depends, files and lack of maintainer
# scripts, Debian's build flags in its build's log (blhc) and the hardening in its program
# (lintian is package.Lintian's, check_lintian.sh); and of this machine's, the versions in
# agreement, the man page, the AppStream metadata and the desktop entry valid, and the unpacked
# program through the end-to-end first-frame check (the other architectures' programs are proven
# by autopkgtest in their systems' testbeds). Reports skipped (77) where the dist folder has not
# been built.
# Usage: check_package.sh SOURCE-DIR PROJECT-VERSION E2E-TESTS
set -euo pipefail
source=$1 project_version=$2 e2e=$3
# shellcheck source=tools/common.sh
. "$source/tools/common.sh"
# shellcheck source=tests/verdicts.sh
. "$source/tests/verdicts.sh"

dist=$source/$(artefact Dist)
[ -f "$dist/SHA256SUMS" ] || skip "no downloads in $dist (./package.sh here builds them)"
here=$machine_architecture
mapfile -t architectures < <(sed -n 's/^.* interactive-rectangle_[^_]*_\(.*\)\.deb$/\1/p' "$dist/SHA256SUMS")
[ ${#architectures[@]} -gt 0 ] || fail "$(artefact Dist) holds no .deb"
dsc=$dist/$(basename "$(artefact SourcePackage "$project_version")")
[ -s "$dsc" ] || fail "$(artefact Dist) has no $(basename "$dsc")"

# shellcheck source=tools/scratch.sh
. "$source/tools/scratch.sh"
new_scratch
copy=$scratch/the-same-source-in-another-folder
mkdir "$copy"
tar -C "$source" --exclude=./build --exclude=./.git --exclude=node_modules -c . | tar -C "$copy" -x
# freeglut for Windows, once built, is an input like Debian's libraries: the copy takes it
# rather than fetch and build its source again.
if [ -d "$source/build/deps/freeglut-windows" ]; then
    mkdir -p "$copy/build/deps"
    cp -a "$source/build/deps/freeglut-windows" "$copy/build/deps/"
fi
# Only computing, the builds yield the processor to the tests beside them that drive a
# program (see tests/CMakeLists.txt); the program's own test at the end does not.
(cd "$copy" && nice -n 10 ./package.sh source >/dev/null && nice -n 10 ./package.sh windows >/dev/null &&
    nice -n 10 ./package.sh web >/dev/null)
ls -l "$dist"
for name in SourcePackage SourceTarball WindowsZip WebZip; do
    again=$copy/$(artefact "$name" "$project_version")
    cmp -s "$dist/$(basename "$again")" "$again" ||
        fail "two builds of $(basename "$again") from the same source in two folders differ (was $dist built from this source? ./package.sh here builds it); the first of what differs, as diffoscope tells it:
$(diffoscope --no-progress --text - "$dist/$(basename "$again")" "$again" 2>&1 | head -n 24)"
done
diff -r "$dist/site" "$copy/$(artefact WebSite)" || fail "two builds of the site differ"
# The tree, and nothing of a build of it or of version control.
listing=$(tar -tJf "$dist/$(basename "$(artefact SourceTarball "$project_version")")")
left=$(grep -E '^[^/]*/(build|\.git)(/|$)|/node_modules(/|$)' <<<"$listing" || true)
[ -z "$left" ] || fail "the source package holds what is not source: $(head -n 3 <<<"$left")"
grep -qx 'interactive-rectangle-[^/]*/debian/control' <<<"$listing" ||
    fail "the source package has no debian/control"
(cd "$dist" && sha256sum -c SHA256SUMS) || fail "SHA256SUMS does not match the downloads"

# The sums a .buildinfo or .changes FILE gives the files of its build, as "SUM NAME" lines.
sums_in() {
    sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ \([0-9a-f]\{64\}\) [0-9]* \(.*\)$/\1  \2/p' "$1"
}

# Reproducible: this machine's package by reprotest, which builds the source package twice on
# this machine with dpkg-buildpackage, varying between the two builds what it can vary without
# root rights or a file system of its own (not the file order, which needs FUSE, nor the user,
# which needs sudo): the environment, the build's path, the kernel's name, ASLR, the number of
# CPUs, the time, the umask, the locale, the PATH, the home folder and the host's names.
# Each other architecture's cross-built on this machine from the same source package, without
# emulation (tools/roots/cross.sh), and compared with the download (same_as_cross); where
# harness/architectures.ini says a cross-build differs in more, built again by sbuild under
# emulation and compared byte for byte.
reprotest --variations=+all,-fileordering,-user_group --store-dir="$scratch/reprotest" \
    "$dsc" -- null >"$scratch/reprotest.log" 2>&1 ||
    { cat "$scratch/reprotest.log"; fail "reprotest: two builds of the source package differ, or did not build"; }
grep -E '^(Reproduction successful|No differences in)' "$scratch/reprotest.log"
# Whether the cross-built package CROSS is the native build NATIVE: the same control fields,
# the same files with the same modes, owners and sizes, and the same bytes in each, but that
# the program's build ID and its link to the detached debug file may differ: the debug
# information, which the build ID is computed over, names the cross compiler's own header
# folder (/usr/lib/gcc-cross/TRIPLET) where a native compiler names /usr/lib/gcc/TRIPLET.
same_as_cross() {
    local native=$1 cross=$2 unpacked=$scratch/compared file section offset size
    diff <(dpkg-deb -f "$native") <(dpkg-deb -f "$cross") ||
        fail "the cross-built $(basename "$cross") has other fields than the native build"
    diff <(dpkg-deb -c "$native") <(dpkg-deb -c "$cross") ||
        fail "the cross-built $(basename "$cross") has other files than the native build"
    rm -rf "$unpacked"
    mkdir -p "$unpacked/native" "$unpacked/cross"
    dpkg -x "$native" "$unpacked/native"
    dpkg -x "$cross" "$unpacked/cross"
    while IFS= read -r file; do
        cmp -s "$unpacked/native/$file" "$unpacked/cross/$file" && continue
        for side in native cross; do
            # shellcheck disable=SC2034 # read names each of readelf's columns
            readelf -SW "$unpacked/$side/$file" 2>/dev/null | sed 's/^ *\[ *[0-9]*\] *//' |
                while read -r section type address offset size rest; do
                    case $section in .note.gnu.build-id | .gnu_debuglink) ;; *) continue ;; esac
                    dd if=/dev/zero of="$unpacked/$side/$file" bs=1 seek=$((16#$offset)) \
                        count=$((16#$size)) conv=notrunc status=none
                done
        done
        cmp -s "$unpacked/native/$file" "$unpacked/cross/$file" ||
            fail "the cross-built $(basename "$cross") differs from the native build in $file, beyond its build ID"
        echo "  $file: the same bytes but for its build ID and debug link"
    done < <(cd "$unpacked/native" && find . -type f | LC_ALL=C sort)
}

again=()
for architecture in "${architectures[@]}"; do
    [ "$architecture" != "$here" ] || continue
    why=$(table_field "$source/harness/architectures.ini" "$architecture" cross-differs)
    if [ -z "$why" ]; then
        (cd "$copy" && ./package.sh cross "$architecture" >/dev/null) &
    else
        (cd "$copy" && nice -n 10 ./package.sh sbuild "$architecture" >/dev/null) &
    fi
    again+=("$architecture:$!")
done
for build in "${again[@]}"; do
    architecture=${build%%:*}
    native=$dist/interactive-rectangle_${project_version}_$architecture.deb
    why=$(table_field "$source/harness/architectures.ini" "$architecture" cross-differs)
    if [ -z "$why" ]; then
        wait "${build#*:}" || fail "$architecture's package was not cross-built"
        same_as_cross "$native" "$copy/$(artefact CrossDeb "$project_version" "$architecture")"
        echo "$architecture: the cross-build is the download"
        continue
    fi
    wait "${build#*:}" || fail "sbuild did not build $architecture's package again"
    for package in "interactive-rectangle_${project_version}_$architecture.deb" \
        "interactive-rectangle-dbgsym_${project_version}_$architecture.deb"; do
        cmp "$dist/$package" "$copy/$(dirname "$(artefact Deb "$project_version" "$architecture")")/$package" ||
            fail "two builds of $package by sbuild differ"
    done
    echo "$architecture: two builds by sbuild are the same (not compared with a cross-build: $why)"
done

# The package of ARCHITECTURE as a distribution checks it, unpacked into $scratch/ARCHITECTURE.
check_deb() {
    local architecture=$1 deb info depends files hardening sections program
    deb=$dist/$(basename "$(artefact Deb "$project_version" "$architecture")")
    [ -s "$deb" ] || fail "$(artefact Dist) has no $(basename "$deb")"
    echo "== $(basename "$deb")"
    info=$(dpkg-deb -I "$deb")
    echo "$info"
    field() { printf '%s\n' "$info" | sed -n "s/^ $1: //p"; }
    [ "$(field Package)" = interactive-rectangle ] || fail "package name"
    [ "$(field Architecture)" = "$architecture" ] || fail "the $architecture package says $(field Architecture)"
    [ "$(field Version)" = "$project_version" ] || fail "the package's Version is not the project's $project_version"
    [ -n "$(field Maintainer)" ] || fail "no maintainer"
    depends=$(field Depends)
    for library in libc6 libglut libglu libgl1-mesa-dri; do
        [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
    done
    [[ "$depends" =~ (libopengl0|libgl1[^-]|libgl1$) ]] || fail "Depends names no OpenGL library: $depends"

    files=$(dpkg-deb -c "$deb" | awk '{print $6}')
    echo "$files"
    for wanted in ./usr/bin/interactive-rectangle \
        ./usr/share/applications/interactive-rectangle.desktop \
        ./usr/share/icons/hicolor/scalable/apps/interactive-rectangle.svg \
        ./usr/share/man/man1/interactive-rectangle.1.gz \
        ./usr/share/doc/interactive-rectangle/copyright \
        ./usr/share/doc/interactive-rectangle/changelog.gz; do
        grep -qx "$wanted" <<<"$files" || fail "missing $wanted"
    done
    grep -q '^\./usr/share/metainfo/.*\.metainfo\.xml$' <<<"$files" || fail "no AppStream metadata"
    # grep reads it all: with pipefail, an early end would make tar's status the pipeline's.
    if dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'preinst|postinst|prerm|postrm' >/dev/null; then
        fail "maintainer scripts: Debian's triggers already update the desktop and icon caches"
    fi

    # The .buildinfo, which the .changes lists, vouches for the build's files.
    local buildinfo changes sum name
    changes=$dist/$(basename "$(artefact Changes "$project_version" "$architecture")")
    buildinfo=$dist/$(basename "$(artefact Buildinfo "$project_version" "$architecture")")
    { [ -s "$changes" ] && [ -s "$buildinfo" ]; } || fail "$(artefact Dist) has no .changes or .buildinfo of $architecture"
    while read -r sum name; do
        [ "$(sha256sum <"$dist/$name" | cut -d' ' -f1)" = "$sum" ] ||
            fail "$(basename "$buildinfo") gives $name another checksum"
    done < <(sums_in "$buildinfo")
    grep -q " $(basename "$deb")\$" <(sums_in "$buildinfo") || fail "$(basename "$buildinfo") names no $(basename "$deb")"

    # The build's own log: dpkg-buildpackage's here, sbuild's for the others.
    blhc "$source/$(artefact BuildLog "$project_version" "$architecture")" ||
        fail "blhc: Debian's build flags are missing ($architecture)"

    dpkg -x "$deb" "$scratch/$architecture"
    program=$scratch/$architecture/usr/bin/interactive-rectangle
    [ -x "$program" ] || fail "the program is not executable"
    hardening=$(hardening-check "$program" || true)
    echo "$hardening"
    for feature in 'Position Independent Executable: yes' 'Read-only relocations: yes' \
        'Immediate binding: yes'; do
        grep -q "$feature" <<<"$hardening" || fail "hardening-check: not '$feature' ($architecture)"
    done
    grep -q 'Fortify Source functions: no' <<<"$hardening" && fail "fortify is off ($architecture)"
    sections=$(readelf -SW "$program")
    grep -qE ' \.(comment|note|debug_[a-z]+) ' <<<"$sections" &&
        fail "the $architecture binary keeps .comment, .note or debug sections"
    return 0
}

for architecture in "${architectures[@]}"; do
    check_deb "$architecture"
done
unpacked=$scratch/$here
program=$unpacked/usr/bin/interactive-rectangle

# One version everywhere, and one release date for the changelog and the AppStream release:
# the man page and the AppStream metadata are made from CMake's version and the changelog's
# date, and these are what the package carries.
changelog=$source/debian/changelog
release=$(grep -o '<release [^>]*>' "$unpacked"/usr/share/metainfo/*.metainfo.xml | head -n 1)
released=$(date -u -d "@$(dpkg-parsechangelog -l "$changelog" -S Timestamp)" +%F)
man_header=$(zcat "$unpacked/usr/share/man/man1/interactive-rectangle.1.gz" | grep '^\.TH ')
echo "CMake $project_version; package $(dpkg-deb -f "$dist/$(basename "$(artefact Deb "$project_version")")" Version); changelog $(dpkg-parsechangelog -l "$changelog" -S Version) of $released; AppStream $release; man page $man_header"
[ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$project_version" ] || fail "changelog version"
[[ "$release" == *"version=\"$project_version\""* ]] || fail "the newest AppStream release is not $project_version"
[[ "$release" == *"date=\"$released\""* ]] || fail "the AppStream release date is not the changelog's"
[[ "$man_header" == *"interactive-rectangle $project_version"* ]] || fail "the man page names another version"
[[ "$man_header" == *" $released "* ]] || fail "the man page's date is not the changelog's"

desktop-file-validate "$unpacked/usr/share/applications/interactive-rectangle.desktop" ||
    fail "desktop entry"
warnings=$(MANWIDTH=80 man --warnings -l "$unpacked/usr/share/man/man1/interactive-rectangle.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings"; fail "man page warnings"; }
appstreamcli validate-tree --pedantic --no-net "$unpacked" || fail "AppStream metadata"
# A distribution's catalog generator, run on the unpacked tree, must find the component and
# join it with its desktop entry and icon, as a software centre will show it.
appstreamcli compose --no-net --origin=check --result-root="$scratch/catalog" "$unpacked" \
    >"$scratch/compose.log" 2>&1 || { cat "$scratch/compose.log"; fail "appstreamcli compose"; }
catalog=$(zcat "$scratch"/catalog/usr/share/swcatalog/xml/*.xml.gz)
id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$unpacked"/usr/share/metainfo/*.metainfo.xml)
for wanted in "<id>$id</id>" '<launchable type="desktop-id">interactive-rectangle.desktop' \
    '<icon type="cached"' '<category>Graphics</category>'; do
    grep -qF "$wanted" <<<"$catalog" || { cat "$scratch/compose.log"; fail "the catalog lacks $wanted"; }
done

# cmake --install puts the same compressed man page in place as the package.
cmake -S "$copy" -B "$scratch/plain" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$scratch/plain" --parallel "$(nproc)" >/dev/null
cmake --install "$scratch/plain" --prefix "$scratch/installed" >/dev/null
[ -f "$scratch/installed/share/man/man1/interactive-rectangle.1.gz" ] ||
    fail "cmake --install put no compressed man page"

RECT_PROGRAM=$program "$e2e" --gtest_filter='Smoke.*'
