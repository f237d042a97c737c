#!/usr/bin/env bash
# This machine's release's lintian --pedantic, with infos and experimental tags, on the source
# package and each .changes in the dist folder (and so on each package and .buildinfo they
# list): nothing but what tests/package/expected_tags gives the release. Reports skipped where
# the dist folder has not been built.
# Usage: check_lintian.sh SOURCE-DIR PROJECT-VERSION
set -euo pipefail
source=$1 project_version=$2
# shellcheck source=tools/common.sh
. "$source/tools/common.sh"
# shellcheck source=tests/verdicts.sh
. "$source/tests/verdicts.sh"
# shellcheck source=tests/package/lintian_tags.sh
. "$source/tests/package/lintian_tags.sh"

dist=$source/$(artefact Dist)
[ -f "$dist/SHA256SUMS" ] || skip "no downloads in $dist (./package.sh here builds them)"
mapfile -t changes < <(sed -n 's/^.* \(interactive-rectangle_[^_]*_.*\.changes\)$/\1/p' "$dist/SHA256SUMS")
[ ${#changes[@]} -gt 0 ] || fail "$(artefact Dist) holds no .changes"
dsc=$(basename "$(artefact SourcePackage "$project_version")")
[ -s "$dist/$dsc" ] || fail "$(artefact Dist) has no $dsc"
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
for file in "$dsc" "${changes[@]}"; do
    lintian_as_expected "$release" "$dist/$file"
done
