#!/usr/bin/env bash
# Proves the downloads that ./package.sh built in this source tree's dist folder (./package.sh
# here: this machine's; ./package.sh all: every architecture's .deb as well) reproducible: it
# builds the same set once more, from a copy of the source in a folder of another path, and
# fails if any byte differs: the Debian packages, the Windows zip and the web site, with their
# SHA256SUMS. Then checks each package as a distribution does: lintian silent, Debian's build
# flags and hardening in effect; and this machine's further: the versions in agreement, the man
# page, the AppStream metadata and the desktop entry valid, and the unpacked program through
# the end-to-end first-frame check (the other architectures' programs are proven in their
# systems' roots). Reports skipped (77) where the dist folder has not been built.
# Usage: check_package.sh SOURCE-DIR PROJECT-VERSION E2E-TESTS
set -euo pipefail
source=$1 project_version=$2 e2e=$3
# shellcheck source=tools/common.sh
. "$source/tools/common.sh"
# shellcheck source=tests/verdicts.sh
. "$source/tests/verdicts.sh"

dist=$source/$(artefact Dist)
[ -f "$dist/SHA256SUMS" ] || skip "no downloads in $dist (./package.sh here builds them)"
here=$(dpkg --print-architecture)
mapfile -t architectures < <(echo "$here"; bash "$source/tools/roots.sh" builders | grep -vx "$here" |
    while read -r architecture; do
        ! grep -q "_$architecture\.deb\$" "$dist/SHA256SUMS" || echo "$architecture"
    done)
which=here
[ ${#architectures[@]} -eq 1 ] || which=all

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
copy=$scratch/the-same-source-in-another-folder
mkdir "$copy"
tar -C "$source" --exclude=./build --exclude=./.git --exclude=node_modules -c . | tar -C "$copy" -x
# freeglut for Windows, once built, is an input like Debian's libraries: the copy takes it
# rather than fetch and build its source again.
if [ -d "$source/build/deps/freeglut-windows" ]; then
    mkdir -p "$copy/build/deps"
    cp -a "$source/build/deps/freeglut-windows" "$copy/build/deps/"
fi
# Only computing, it yields the processor to the tests beside it that drive a program (see
# tests/CMakeLists.txt); the program's own test at the end does not.
nice -n 10 "$copy/package.sh" "$which" >/dev/null
ls -l "$dist"
diff -r "$dist" "$copy/$(artefact Dist)" ||
    fail "two builds of the same source in two folders differ (was $dist built from this source? ./package.sh $which builds it)"
(cd "$dist" && sha256sum -c SHA256SUMS) || fail "SHA256SUMS does not match the downloads"
for name in WindowsZip WebZip; do
    name=$(basename "$(artefact "$name" "$project_version")")
    [ -s "$dist/$name" ] || fail "$(artefact Dist) has no $name"
done
[ -s "$dist/site/index.html" ] || fail "$(artefact Dist) has no site/index.html"

# The package of ARCHITECTURE as a distribution checks it, unpacked into $scratch/ARCHITECTURE.
check_deb() {
    local architecture=$1 deb info depends files tags hardening sections program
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

    # Any tag at all, pedantic, informational or experimental, fails.
    tags=$(lintian --pedantic --display-info --display-experimental "$deb" 2>"$scratch/lintian.err") ||
        { cat "$scratch/lintian.err"; fail "lintian did not run"; }
    [ -z "$tags" ] || { echo "$tags"; fail "lintian reports tags"; }

    # blhc reads the compile commands as the build log that dpkg-buildpackage would have
    # written; the link flags show in the binary (below).
    {
        echo "dpkg-buildpackage: info: host architecture $architecture"
        sed -n 's/^ *"command": "\(.*\)",$/\1/p' \
            "$copy/$(dirname "$(artefact Deb "$project_version" "$architecture")")/compile_commands.json"
    } >"$scratch/compile.log"
    blhc "$scratch/compile.log" || fail "blhc: Debian's build flags are missing ($architecture)"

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
changelog=$source/packaging/changelog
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
cmake --install "$copy/build/release" --prefix "$scratch/installed" >/dev/null
[ -f "$scratch/installed/share/man/man1/interactive-rectangle.1.gz" ] ||
    fail "cmake --install put no compressed man page"

RECT_PROGRAM=$program "$e2e" --gtest_filter='Smoke.*'
