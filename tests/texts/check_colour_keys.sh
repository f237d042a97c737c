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
# shellcheck source=tools/scratch.sh
. "$source/tools/scratch.sh"
command -v node >/dev/null || skip "Node.js is not installed (./test.sh installs it)"

desktop=$("$model_keys" | sort)
page=$(cd "$source/harness/live_page" && node --input-type=module -e "
    import { ColourKeys } from './scene_model.mjs';
    for (const [key, colour] of Object.entries(ColourKeys)) console.log(key, ...colour);" | sort)
[ "$desktop" = "$page" ] ||
    fail "the models disagree on the keys: the desktop's $(tr '\n' ';' <<<"$desktop"), the page's $(tr '\n' ';' <<<"$page")"

table=$source/packaging/colour_keys.ini
mapfile -t keys < <(table_names "$table")
mapfile -t model_keys < <(cut -d' ' -f1 <<<"$desktop")
[ "$(printf '%s\n' "${keys[@]}" | sort)" = "$(printf '%s\n' "${model_keys[@]}")" ] ||
    fail "$table names the keys ${keys[*]}, the models ${model_keys[*]}"

# FILE's sentence on what the keys colour (its lines joined as a reader reads them) names each
# key of the models, marked up as FORMAT (printf's) marks one, and that key's colour.
names_keys() {
    local file=$1 format=$2 sentence key mark named colour
    [ -f "$file" ] || fail "no $file (CMake makes it)"
    # awk reads to the end: grep -m1 would end at the first match and, with pipefail, fail the
    # pipe where sed had more to write.
    sentence=$(tr -s '\n' ' ' <"$file" | sed 's/\([.:]\) /\1\n/g; s/<li>/\n/g' |
        awk 'tolower($0) ~ /colour the/ && !found { print; found = 1 }')
    [ -n "$sentence" ] || fail "$file has no sentence on what the keys colour"
    for key in "${model_keys[@]}"; do
        # shellcheck disable=SC2059 # the format is the caller's
        printf -v mark "$format" "$key"
        # A key unmarked is a word of its own, not a letter of another.
        if [ "$mark" = "$key" ]; then
            named=$(grep -cE -- "(^|[^[:alnum:]])$key([^[:alnum:]]|\$)" <<<"$sentence" || true)
        else
            named=$(grep -cF -- "$mark" <<<"$sentence" || true)
        fi
        [ "$named" -gt 0 ] || fail "$file's sentence on the keys does not name $key as $mark: $sentence"
        colour=$(table_field "$table" "$key" colour)
        grep -qF -- "$colour" <<<"$sentence" ||
            fail "$file's sentence on the keys does not name $key's colour, $colour: $sentence"
    done
    echo "$file: $sentence"
}
names_keys "$build/packaging/interactive-rectangle.1" '\\fB%s\\fR'
names_keys "$(echo "$build"/packaging/*.metainfo.xml)" '%s'
# The package's description as dpkg-gencontrol puts it together, its ${Newline}s broken.
[ -f "$build/packaging/debian.substvars" ] || fail "no $build/packaging/debian.substvars (CMake makes it)"
new_scratch
# shellcheck disable=SC2016 # the substitution variable's name, as the file has it
sed 's/^rect:Description=//; s/\${Newline}/\n/g' "$build/packaging/debian.substvars" >"$scratch/description"
names_keys "$scratch/description" '%s'
names_keys "$build/README.txt" '%s'
names_keys "$build/texts/colour-keys.html" '<kbd>%s</kbd>'
grep -qF '@COLOUR_KEYS@' "$source/web/index.html" || fail "the page's help does not take the keys' sentence"
# The README is written by hand, its keys in bold.
names_keys "$source/README.md" '**%s**'
