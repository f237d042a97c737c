#!/usr/bin/env bash
# Installs what the build and the tests need, then builds and runs every test: the unit and
# property tests under AddressSanitizer and UndefinedBehaviorSanitizer, a bounded libFuzzer
# run, and last everything of the test configuration (warnings as errors: unit and property,
# the end-to-end suite on every desktop of harness/live_program/desktops.ini, the Windows
# program's own checks, the web page in Chromium, storm, memcheck, package, lint, and the
# systems of harness/systems.ini in their roots), whose ctest summary is the final line
# printed. A failing test's output is shown, and its evidence kept in build/test/test-output.
# docs/testing.md maps the tests.
set -euo pipefail
cd "$(dirname "$0")"
. tools/common.sh

# Every list in tools/packages.sh, in one install; then the page driver's own packages.
ensure_test_packages
ensure_web_tests

# The systems' roots take minutes to make, most of it downloads and emulation: they are made
# in the background while this machine builds, and done before the tests start, which then run
# on a quiet machine. One that failed to be made is made again by its test, which says why.
roots_job=
if [ -z "$(bash tools/roots.sh missing)" ]; then
    bash tools/roots.sh make-all >/dev/null 2>&1 &
    roots_job=$!
fi

build_preset test
build_preset asan
build_preset fuzz
ctest --preset asan --no-label-summary --output-on-failure
ctest --preset fuzz --no-label-summary --output-on-failure

# Every download before the tests (the Windows program and the web page among them): without
# them their tests would report skipped. The arm64 .deb waits for its builder root.
./package.sh all >/dev/null
[ -z "$roots_job" ] || wait "$roots_job" || true

log=$(mktemp)
trap 'rm -f "$log"' EXIT
set +e
# One test at a time: with ctest's lanes side by side (--parallel, tests/CMakeLists.txt) an
# end-to-end test on this machine beside the emulated systems once waited past its 5 s for a
# window, so the lanes are for running the systems alone (ctest -L systems -j2).
ctest --preset test --no-label-summary --output-on-failure 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
# ctest prints its total time after the summary; repeat the summary so it closes the output.
grep -E '^[0-9]+% tests passed' "$log" | tail -n 1
exit "$status"
