#!/usr/bin/env bash
# debian/copyright carries LICENSE: its copyright line's holder and years, and the licence's
# terms word for word, indented and with its blank lines as the machine-readable format asks.
# Usage: check_copyright.sh SOURCE-DIR
set -euo pipefail
source=$1
# shellcheck source=tests/verdicts.sh
. "$source/tests/verdicts.sh"
licence=$source/LICENSE copyright=$source/debian/copyright

holder=$(sed -n 's/^Copyright (c) //p' "$licence")
grep -qxF "Copyright: $holder" "$copyright" ||
    fail "debian/copyright does not name LICENSE's holder: Copyright: $holder"
# The terms: LICENSE from its first paragraph of permission on; debian/copyright's paragraph
# of the licence, its lines unindented and " ." as an empty line.
terms=$(sed -n '/^Permission/,$p' "$licence")
carried=$(sed -n '/^License: Expat$/,/^$/{/^ /p}' "$copyright" |
    awk 'found || /^ Permission/ { found = 1; print }' | sed 's/^ //; s/^\.$//')
[ "$terms" = "$carried" ] || {
    diff <(echo "$terms") <(echo "$carried") || true
    fail "debian/copyright's Expat licence is not LICENSE's terms (the difference is above: < LICENSE, > debian/copyright)"
}
echo "debian/copyright carries LICENSE: $holder, $(wc -l <<<"$terms") lines of terms"
