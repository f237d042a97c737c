#!/usr/bin/env bash
# Installs what the build and the tests need, then builds and runs every test: the unit and
# property tests again under AddressSanitizer and UndefinedBehaviorSanitizer, a bounded
# libFuzzer run, and last the whole suite of the test configuration (warnings as errors:
# unit, end-to-end on a bare X server, on the openbox and weston desktops and, for the
# Windows program, under wine; the web page in Chromium; storm, memcheck, package and lint),
# whose ctest summary is the final line printed. docs/testing.md maps the tests.
set -euo pipefail
cd "$(dirname "$0")"
. tools/common.sh

# Every list in tools/packages.sh, in one install; then the browser tests' own packages.
ensure_node
ensure_packages "${HarnessPackages[@]}" "${DesktopPackages[@]}" "${WindowsTestPackages[@]}" \
    "${WebTestPackages[@]}" "${DebCheckPackages[@]}" "${AnalysisPackages[@]}"
ensure_web_tests

# Every download first (the Windows program and the web page among them): without them
# their tests would report skipped.
./package.sh all >/dev/null
build_preset test
build_preset asan
build_preset fuzz

ctest --preset asan --no-label-summary
ctest --preset fuzz --no-label-summary

log=$(mktemp)
trap 'rm -f "$log"' EXIT
set +e
ctest --preset test --no-label-summary 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
# ctest prints its total time after the summary; repeat the summary so it closes the output.
grep -E '^[0-9]+% tests passed' "$log" | tail -n 1
exit "$status"
