#!/usr/bin/env bash
# Installs what the build and the tests need, then builds and runs every test: the unit and
# property tests under AddressSanitizer and UndefinedBehaviorSanitizer, a bounded libFuzzer
# run, and last everything of the test configuration (warnings as errors: unit and property,
# the end-to-end suite on every desktop of harness/live_program/desktops.ini, the Windows
# program's own checks, the web page in Chromium, storm, memcheck, package and lint), whose
# ctest summary is the final line printed. A failing test's output is shown, and its evidence
# kept in build/test/test-output. docs/testing.md maps the tests.
set -euo pipefail
cd "$(dirname "$0")"
. tools/common.sh

# Every list in tools/packages.sh, in one install; then the page driver's own packages.
ensure_test_packages
ensure_web_tests

# Every download first (the Windows program and the web page among them): without them
# their tests would report skipped.
./package.sh all >/dev/null
build_preset test
build_preset asan
build_preset fuzz

ctest --preset asan --no-label-summary --output-on-failure
ctest --preset fuzz --no-label-summary --output-on-failure

log=$(mktemp)
trap 'rm -f "$log"' EXIT
set +e
ctest --preset test --no-label-summary --output-on-failure 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
# ctest prints its total time after the summary; repeat the summary so it closes the output.
grep -E '^[0-9]+% tests passed' "$log" | tail -n 1
exit "$status"
