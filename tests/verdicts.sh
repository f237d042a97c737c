# shellcheck shell=bash
# Sourced by the tests' scripts: a verdict as ctest reads it.
#   skip WHY...    the test reports skipped (ctest's SKIP_RETURN_CODE, 77), saying why
#   fail WHAT...   the test fails, saying what

skip() {
    echo "SKIPPED: $*"
    exit 77
}

fail() {
    echo "FAIL: $*"
    exit 1
}
