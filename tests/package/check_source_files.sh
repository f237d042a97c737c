#!/usr/bin/env bash
# The source package in the dist folder holds the tree's files as git would commit them, and
# nothing else: every file git tracks or would add (one it does not ignore), less what
# dpkg-source leaves out by default and what debian/source/options has it leave out. Outside a
# git checkout it reports skipped, saying so.
# Usage: check_source_files.sh SOURCE-DIR PROJECT-VERSION
set -euo pipefail
source=$1 project_version=$2
# shellcheck source=tools/common.sh
. "$source/tools/common.sh"
# shellcheck source=tests/verdicts.sh
. "$source/tests/verdicts.sh"

tarball=$source/$(artefact Dist)/$(basename "$(artefact SourceTarball "$project_version")")
[ -f "$tarball" ] || skip "no source package in $(artefact Dist) (./package.sh here builds it)"
git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    skip "$source is no git checkout: nothing there says which files are the source"

# tar's patterns, as dpkg-source gives them to tar: its own defaults, then the tree's.
mapfile -t patterns < <(perl -MDpkg::Source::Package \
    -e 'print "$_\n" for Dpkg::Source::Package::get_default_tar_ignore_pattern()')
mapfile -t -O "${#patterns[@]}" patterns < <(sed -n 's/^tar-ignore *= *//p' "$source/debian/source/options")

# Whether tar leaves PATH out for a pattern: one that matches the path of the file or of a
# folder above it, or the end of one of those from a folder's start (unanchored, its
# wildcards matching slashes, as tar's --exclude does by default).
left_out() {
    local above=$1 tail pattern
    while :; do
        tail=$above
        while :; do
            for pattern in "${patterns[@]}"; do
                # shellcheck disable=SC2053 # the pattern is a glob on purpose
                [[ $tail == $pattern ]] && return 0
            done
            [[ $tail == */* ]] || break
            tail=${tail#*/}
        done
        [[ $above == */* ]] || return 1
        above=${above%/*}
    done
}

wanted=$(git -C "$source" ls-files --cached --others --exclude-standard | LC_ALL=C sort |
    while IFS= read -r file; do left_out "$file" || echo "$file"; done)
held=$(tar -tJf "$tarball" | sed -n 's|^[^/]*/||; /[^/]$/p' | LC_ALL=C sort)
stray=$(LC_ALL=C comm -13 <(echo "$wanted") <(echo "$held"))
lacking=$(LC_ALL=C comm -23 <(echo "$wanted") <(echo "$held"))
[ -z "$stray" ] || fail "the source package holds what git would not commit: $(tr '\n' ' ' <<<"$stray")"
[ -z "$lacking" ] || fail "the source package lacks what git would commit: $(tr '\n' ' ' <<<"$lacking")"
echo "the source package holds the $(wc -l <<<"$held") files git would commit, less dpkg-source's ignores"
