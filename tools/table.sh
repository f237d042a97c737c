# shellcheck shell=bash
# Sourced: the reader of the project's tables (harness/*.ini, harness/live_page/engines.ini,
# harness/live_program/desktops.ini, packaging/colour_keys.ini), through which CMake, the C++
# harness (cmake/tables.cmake) and the page driver (harness/live_page/engines.mjs) read them.
# A table is "[name]" headings, each followed by "key = value" lines, with "#" comments; it
# declares the keys an entry may have on "#: key" lines of its own. Every call reads the whole
# table and refuses, naming the file and the line, a key that the table does not declare, a
# key given twice in one entry, a heading given twice, and any other line that is none of
# these.
#   table_names FILE              the entries' names, in the table's order
#   table_field FILE NAME KEY     the value of KEY in entry NAME; nothing where it has none
#   table_entries FILE            the table in the file's order: each entry's NAME on a line of
#                                 its own, then each of its fields as "NAME<tab>KEY<tab>VALUE"
#   entries_names ENTRIES, entries_field ENTRIES NAME KEY
#                                 the same as table_names and table_field, of a table that
#                                 table_entries has read, for a reader that asks many times

table_entries() {
    awk -v file="$1" '
        function fault(what) { printf "%s:%d: %s\n", file, FNR, what > "/dev/stderr"; exit 1 }
        function trim(text) { sub(/^[ \t]+/, "", text); sub(/[ \t]+$/, "", text); return text }
        # The declarations are read first, wherever they stand in the file.
        FNR == NR {
            if ($0 ~ /^#:[ \t]+[^ \t]/) { declared[$2] = 1 }
            next
        }
        { line = trim($0) }
        line == "" || line ~ /^#/ { next }
        line ~ /^\[/ {
            if (line !~ /^\[[^][]+\]$/) fault("a heading is [name]")
            name = substr(line, 2, length(line) - 2)
            if (name in seen) fault("[" name "] is given twice")
            seen[name] = 1
            print name
            next
        }
        {
            equals = index(line, "=")
            if (equals == 0 || name == "") fault("not a \"key = value\" line under a [name] heading")
            key = trim(substr(line, 1, equals - 1))
            if (!(key in declared)) fault("no key called " key " (the table declares its keys on \"#:\" lines)")
            if ((name SUBSEP key) in given) fault("[" name "] gives " key " twice")
            given[name, key] = 1
            printf "%s\t%s\t%s\n", name, key, trim(substr(line, equals + 1))
        }
    ' "$1" "$1"
}

table_names() {
    local entries
    entries=$(table_entries "$1") || return 1
    entries_names "$entries"
}

table_field() {
    local entries
    entries=$(table_entries "$1") || return 1
    entries_field "$entries" "$2" "$3"
}

entries_names() {
    awk -F '\t' 'NF == 1' <<<"$1"
}

entries_field() {
    awk -F '\t' -v name="$2" -v key="$3" '$1 == name && $2 == key { print $3; exit }' <<<"$1"
}
