#!/usr/bin/env bash
# The source package in the dist folder builds twice in a row in one unpacked tree, as a
# maintainer's pipeline builds it (its clean undoes the first build), the second time
# architecture-dependent only (dpkg-buildpackage -B: the package has no Architecture: all
# part), and both give the same bytes.
# Usage: check_build_twice.sh SOURCE-DIR PROJECT-VERSION
set -euo pipefail
source=$1 project_version=$2
# shellcheck source=tools/common.sh
. "$source/tools/common.sh"
# shellcheck source=tests/verdicts.sh
. "$source/tests/verdicts.sh"
# shellcheck source=tools/scratch.sh
. "$source/tools/scratch.sh"

dsc=$source/$(artefact Dist)/$(basename "$(artefact SourcePackage "$project_version")")
[ -f "$dsc" ] || skip "no source package in $(artefact Dist) (./package.sh here builds it)"
new_scratch
dpkg-source --no-check -x "$dsc" "$scratch/tree" >/dev/null
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$scratch/tree/debian/changelog" -S Timestamp)
deb=interactive-rectangle_${project_version}_$machine_architecture.deb
for build in -b -B; do
    (cd "$scratch/tree" && dpkg-buildpackage -us -uc "$build" >"$scratch/build$build.log" 2>&1) ||
        { cat "$scratch/build$build.log"; fail "dpkg-buildpackage $build failed in the tree it built in before"; }
    [ -f "$scratch/$deb" ] || fail "dpkg-buildpackage $build made no $deb"
    mv "$scratch/$deb" "$scratch/$deb$build"
    echo "dpkg-buildpackage $build built $deb"
done
cmp "$scratch/$deb-b" "$scratch/$deb-B" ||
    fail "the second build in the tree differs from the first (diffoscope: $(diffoscope --no-progress --text - "$scratch/$deb-b" "$scratch/$deb-B" 2>&1 | head -n 12))"
echo "the two builds are the same bytes"
