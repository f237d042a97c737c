# shellcheck shell=bash
# Sourced by the texts' checks (with verdicts.sh and `source` set).
#   says FILE TEXT WHY [-i]   fails unless FILE says TEXT, its lines joined and its spaces run
#                             together as a reader reads them (-i: in any case); WHY ends the
#                             failure, after what was wanted
says() {
    local file=$1 text=$2 why=$3
    local -a options=(-qF)
    [ "${4:-}" != -i ] || options+=(-i)
    [ -f "$file" ] || fail "no $file (CMake makes it)"
    # Not a pipe into grep -q, which ends at the first match and, with pipefail, would fail the
    # pipe if tr had more to write.
    grep "${options[@]}" -- "$text" <<<"$(tr -s '\n ' '  ' <"$file")" ||
        fail "${file#"$source/"} does not say: $text ($why)"
    echo "${file#"$source/"}: $text"
}
