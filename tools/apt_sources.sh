# shellcheck shell=bash
# Sourced by tools/common.sh: this machine's apt sources, rewritten for another release.
#   debian_sources TYPE RELEASE   prints, in deb822 form, every source whose suites name this
#                                 machine's codename, as TYPE (deb or deb-src) with RELEASE in
#                                 its place (bookworm-updates becomes trixie-updates)
# A source is taken by its suite alone, whoever serves it; one whose suite does not begin with
# the codename (a third party's own) is left out. No mirror is named here: each system, and
# each source package, comes from where this machine's apt goes.

debian_sources() {
    local type=$1 release=$2 codename list
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$list" ] || continue
        awk -v from="$codename" -v to="$release" -v type="$type" '
            $1 == "deb" {
                uri = ""; suite = ""; components = ""
                for (i = 2; i <= NF; ++i) {
                    if ($i ~ /^\[/) { while ($i !~ /\]$/) ++i; continue }
                    if (uri == "") uri = $i
                    else if (suite == "") suite = $i
                    else components = components " " $i
                }
                if (suite !~ "^" from "(-|$)") next
                sub("^" from, to, suite)
                printf "Types: %s\nURIs: %s\nSuites: %s\nComponents:%s\n\n", type, uri, suite, components
            }' "$list"
    done
    for list in /etc/apt/sources.list.d/*.sources; do
        [ -f "$list" ] || continue
        awk -v from="$codename" -v to="$release" -v type="$type" '
            BEGIN { RS = ""; ORS = "\n\n" }
            $0 ~ ("Suites:[^\n]*" from) {
                out = ""
                n = split($0, lines, "\n")
                for (i = 1; i <= n; ++i) {
                    line = lines[i]
                    if (line ~ /^#/) continue
                    if (line ~ /^Types:/) line = "Types: " type
                    if (line ~ /^Suites:/) gsub("(^|[ ])" from, " " to, line)
                    sub(/^Suites: +/, "Suites: ", line)
                    out = out line "\n"
                }
                printf "%s", out; print ""
            }' "$list"
    done
}
