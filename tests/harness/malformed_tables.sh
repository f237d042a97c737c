#!/usr/bin/env bash
# The harness's tables have one reader, tools/table.sh, which every consumer goes through:
# each malformed table below is refused, naming the file and the line at fault and what is
# wrong there; and the project's own tables are read.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
. "$here/tools/table.sh"
# shellcheck source=tools/scratch.sh
. "$here/tools/scratch.sh"
new_scratch

# Each case: the line at fault, what the reader says of it, and the table.
cases=(
    "2|a heading is [name]|#: key\n[a]b]\nkey = 1"
    "2|a heading is [name]|#: key\n[open\nkey = 1"
    "2|a heading is [name]|#: key\n[]\nkey = 1"
    "3|no key called other|#: key\n[a]\nother = 1"
    "3|no key called key|#:key\n[a]\nkey = 1"
    "4|[a] gives key twice|#: key\n[a]\nkey = 1\nkey = 2"
    "5|[a] is given twice|#: key\n[a]\nkey = 1\n\n[a]"
    "2|not a \"key = value\" line under a [name] heading|#: key\nkey = 1"
    "3|not a \"key = value\" line under a [name] heading|#: key\n[a]\nkey 1"
)
failed=0
for each in "${cases[@]}"; do
    IFS='|' read -r line words text <<<"$each"
    table=$scratch/table.ini
    printf '%b\n' "$text" >"$table"
    if said=$(table_entries "$table" 2>&1 >/dev/null); then
        echo "FAIL: read, not refused: $text"
        failed=1
    elif [[ "$said" != "$table:$line: $words"* ]]; then
        echo "FAIL: for $text"
        echo "  wanted: $table:$line: $words"
        echo "  said:   $said"
        failed=1
    fi
done
for table in harness/systems.ini harness/architectures.ini harness/live_program/desktops.ini \
    harness/live_page/engines.ini; do
    table_entries "$here/$table" >/dev/null || { echo "FAIL: $table is refused"; failed=1; }
done
[ "$failed" = 0 ] && echo "${#cases[@]} malformed tables refused, the project's own read"
exit "$failed"
