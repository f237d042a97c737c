# shellcheck shell=bash
# Sourced by test.sh: what failed in the run, listed at its end.
#   failed_tests LOG   the tests ctest's output in LOG names as failed, one a line

failed_tests() {
    sed -n '/^The following tests FAILED:/,/^[^[:space:]]/p' "$1" 2>/dev/null |
        sed -n 's/^[[:space:]]*[0-9]* - \(.*\)$/\1/p'
}
