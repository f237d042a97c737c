#!/usr/bin/env bash
# The changelog as CMake reads it when it configures the install's files: an entry's date
# reaches the AppStream release and the man page as that day (a day of two digits, as dch and
# date -R write it, stays as it is), every entry is a release, and a newest entry of another
# version than the project's fails the configure, naming both.
# Usage: check_changelog.sh SOURCE-DIR PROJECT-VERSION
set -euo pipefail
source=$1 project_version=$2
# shellcheck source=tests/verdicts.sh
. "$source/tests/verdicts.sh"
# shellcheck source=tools/scratch.sh
. "$source/tools/scratch.sh"
new_scratch

entry() {
    printf '%s\n' "interactive-rectangle ($1) unstable; urgency=medium" "" "  * $2" "" \
        " -- Tests <tests@interactive-rectangle.invalid>  $3" ""
}
configure() {
    cmake -S "$source" -B "$scratch/build" -DBUILD_TESTING=OFF -DRECT_CHANGELOG="$1" \
        >"$scratch/configure.log" 2>&1
}

{
    entry "$project_version" "Second; with <b> & more." "Sat, 02 Jan 2027 12:00:00 +0000"
    entry 0.9.0 "First." "Tue, 15 Dec 2026 12:00:00 +0000"
} >"$scratch/changelog"
configure "$scratch/changelog" || { cat "$scratch/configure.log"; fail "configure"; }
metainfo=$(cat "$scratch"/build/packaging/*.metainfo.xml)
grep -F "<release version=\"$project_version\" date=\"2027-01-02\">" <<<"$metainfo" ||
    fail "the newest AppStream release is not $project_version of 2027-01-02: $metainfo"
grep -F '<release version="0.9.0" date="2026-12-15">' <<<"$metainfo" ||
    fail "the older entry is not a release"
grep -F '<li>Second; with &lt;b&gt; &amp; more.</li>' <<<"$metainfo" || fail "the entry's item"
grep -E '^\.TH .* 2027-01-02 ' "$scratch/build/packaging/interactive-rectangle.1" ||
    fail "the man page's date is not 2027-01-02"

entry 9.9.9 "Another." "Sat, 02 Jan 2027 12:00:00 +0000" >"$scratch/other"
rm -rf "$scratch/build"
if configure "$scratch/other"; then
    fail "a changelog of version 9.9.9 configured for the project's $project_version"
fi
said=$(tr '\n' ' ' <"$scratch/configure.log")
[[ "$said" == *9.9.9*"$project_version"* ]] ||
    fail "the refusal does not name both versions: $said"
echo "refused: $(grep -A2 'CMake Error' "$scratch/configure.log" | tr -s ' \n' ' ')"
