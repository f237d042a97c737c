#!/usr/bin/env bash
# The colour keys agree wherever they are told: the two models of the tests (the desktop's,
# as MODEL-KEYS prints it, and the page's) have the same keys with the same colours; the
# keys' words (packaging/colour_keys.ini) name exactly those keys; and every text that
# describes the program names each of them with its colour: the man page, the AppStream
# description, the Debian package's description (which debian/control takes from CMake), the
# Windows zip's README.txt and the page's help as CMake made them in BUILD-DIR, and the README.
# Usage: check_colour_keys.sh SOURCE-DIR BUILD-DIR MODEL-KEYS
set -euo pipefail
source=$1 build=$2 model_keys=$3
# shellcheck source=tools/table.sh
. "$source/tools/table.sh"
# shellcheck source=tests/verdicts.sh
. "$source/tests/verdicts.sh"
command -v node >/dev/null || skip "Node.js is not installed (./test.sh installs it)"

desktop=$("$model_keys" | sort)
page=$(cd "$source/harness/live_page" && node --input-type=module -e "
    import { ColourKeys } from './scene_model.mjs';
    for (const [key, colour] of Object.entries(ColourKeys)) console.log(key, ...colour);" | sort)
[ "$desktop" = "$page" ] ||
    fail "the models disagree on the keys: the desktop's $(tr '\n' ';' <<<"$desktop"), the page's $(tr '\n' ';' <<<"$page")"

table=$source/packaging/colour_keys.ini
mapfile -t keys < <(table_names "$table")
[ "$(printf '%s\n' "${keys[@]}" | sort)" = "$(cut -d' ' -f1 <<<"$desktop")" ] ||
    fail "$table names the keys ${keys[*]}, the models $(cut -d' ' -f1 <<<"$desktop" | tr '\n' ' ')"

# The keys as a sentence names them, in the words' order: "r, g and b" (LAST joins the last).
in_words() {
    local last=$1 text=$2
    shift 2
    while [ $# -gt 1 ]; do
        text+=", $1"
        shift
    done
    [ $# -eq 0 ] || text+=" $last $1"
    echo "$text"
}
man_keys=() html_keys=() key_colours=()
for key in "${keys[@]}"; do
    man_keys+=("\\fB$key\\fR")
    html_keys+=("<kbd>$key</kbd>")
    key_colours+=("$(table_field "$table" "$key" colour)")
done
plain=$(in_words and "${keys[@]}")
man=$(in_words and "${man_keys[@]}")
html=$(in_words and "${html_keys[@]}")
colours=$(in_words or "${key_colours[@]}")

# The text FILE says WANTED, its lines joined as a reader reads them.
says() {
    [ -f "$1" ] || fail "no $1 (CMake makes it)"
    tr -s '\n' ' ' <"$1" | grep -qF -- "$2" || fail "$1 does not say: $2"
    echo "$1: $2"
}
says "$build/packaging/interactive-rectangle.1" "$man Colour the shape $colours."
says "$(echo "$build"/packaging/*.metainfo.xml)" "The keys $plain colour the shape $colours."
# The package's description as dpkg-gencontrol puts it together, its ${Newline}s broken.
description=$(mktemp)
trap 'rm -f "$description"' EXIT
[ -f "$build/packaging/debian.substvars" ] || fail "no $build/packaging/debian.substvars (CMake makes it)"
# shellcheck disable=SC2016 # the substitution variable's name, as the file has it
sed 's/^rect:Description=//; s/\${Newline}/\n/g' "$build/packaging/debian.substvars" >"$description"
says "$description" "The keys $plain colour the square $colours,"
says "$build/README.txt" "The keys $plain colour the square $colours."
says "$build/texts/colour-keys.html" "the keys $html colour the shape $colours"
grep -qF '@COLOUR_KEYS@' "$source/web/index.html" || fail "the page's help does not take the keys' sentence"
# The README is written by hand: its line on the keys names each in bold, and the colours.
line=$(grep -F -- "$colours" "$source/README.md" | head -n 1) ||
    fail "README.md does not say: $colours"
for key in "${keys[@]}"; do
    [[ "$line" == *"**$key**"* ]] || fail "README.md's line on the keys does not name $key: $line"
done
echo "README.md: $line"
