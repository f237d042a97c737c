#!/usr/bin/env bash
# The docs' lists of the desktops and of what each system proves are the tables': a row of
# docs/desktops.md for each entry of harness/live_program/desktops.ini and none other, and a
# row of docs/systems.md for each Debian system of harness/systems.ini, which says what its
# "proves" and "builds" name, and no more of it. A failure names the file and the row.
# Usage: check_docs_tables.sh SOURCE-DIR
set -euo pipefail
source=$1
# shellcheck source=tests/verdicts.sh
. "$source/tests/verdicts.sh"
# shellcheck source=tools/table.sh
. "$source/tools/table.sh"

# The names of the table's rows of FILE whose first cell is `NAME`, one a line.
rows_named() {
    # shellcheck disable=SC2016 # Markdown's backquotes
    sed -n 's/^| `\([^`]*\)` |.*/\1/p' "$1"
}
desktops=$(table_names "$source/harness/live_program/desktops.ini")
documented=$(rows_named "$source/docs/desktops.md")
for desktop in $desktops; do
    grep -qx -- "$desktop" <<<"$documented" ||
        fail "docs/desktops.md has no row for the desktop $desktop of desktops.ini"
done
for row in $documented; do
    grep -qx -- "$row" <<<"$desktops" ||
        fail "docs/desktops.md's row $row is no desktop of desktops.ini"
done
echo "docs/desktops.md: a row for each of $(tr '\n' ' ' <<<"$desktops")"

# What the row of a system says for each word of its "proves" and "builds".
# shellcheck disable=SC2016 # Markdown's backquotes
declare -A says=(
    [deb]='autopkgtest' [run]='`./run.sh`' [plain]='`cmake -B build`' [test]="every preset's build"
    [rebuild]='`dpkg-buildpackage`' [unit]='the unit and property tests build and pass' [lists]='package lists resolve'
    [builds]='sbuild builds' [lintian]="Debian 13's lintian" [piuparts]='piuparts'
)
# Debian's numbers for the releases the systems are made from.
declare -A number=([bookworm]=12 [trixie]=13)
systems=$(table_entries "$source/harness/systems.ini")
for system in $(entries_names "$systems"); do
    release=$(entries_field "$systems" "$system" release)
    architecture=$(entries_field "$systems" "$system" architecture)
    [ -n "${number[$release]:-}" ] ||
        fail "tests/texts/check_docs_tables.sh knows no number for Debian's $release, the release of $system"
    row=$(grep -m 1 -E "^\| Debian ${number[$release]}[ ,].*${architecture}[ ,]" "$source/docs/systems.md" ||
        true)
    [ -n "$row" ] || fail "docs/systems.md has no row for $system (Debian ${number[$release]}, $architecture)"
    proven=" $(entries_field "$systems" "$system" proves) "
    [ -z "$(entries_field "$systems" "$system" builds)" ] || proven+="builds "
    for word in "${!says[@]}"; do
        if [[ "$proven" == *" $word "* ]]; then
            grep -qF -- "${says[$word]}" <<<"$row" ||
                fail "docs/systems.md's row for $system does not say ${says[$word]}, which its \"$word\" proves: $row"
        elif grep -qF -- "${says[$word]}" <<<"$row"; then
            fail "docs/systems.md's row for $system says ${says[$word]}, which systems.ini does not have it prove ($word): $row"
        fi
    done
    echo "docs/systems.md: $system proves$proven"
done
