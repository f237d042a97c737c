#!/usr/bin/env bash
# Installs what the build and the tests need, then builds and runs every test: the unit and
# property tests again under AddressSanitizer and UndefinedBehaviorSanitizer, a bounded
# libFuzzer run, and last the whole suite of the test configuration (warnings as errors:
# unit, end-to-end on a bare X server, on the openbox and weston desktops and, for the
# Windows program, under wine; the web page in Chromium; storm, memcheck, package and lint),
# whose ctest summary is the final line printed.
set -euo pipefail
cd "$(dirname "$0")"
. tools/common.sh

# Beyond the harness: the desktops, the Windows cross-build and wine, emscripten and
# Chromium for the web page, valgrind, clang's fuzzer runtime, the linters, and what the
# package test checks the package with (lintian, blhc, hardening-check from devscripts, man,
# and AppStream's validator and catalog generator). Then the browser tests' own packages, as
# their lockfile pins them.
ensure_node
ensure_packages "${HarnessPackages[@]}" "${DesktopPackages[@]}" "${WindowsTestPackages[@]}" \
    "${WebTestPackages[@]}" valgrind clang libclang-rt-14-dev libfuzzer-14-dev clang-format \
    clang-tidy cppcheck dpkg-dev file desktop-file-utils lintian blhc devscripts man-db \
    appstream appstream-compose
(cd tests/web && npm ci --no-audit --no-fund >/dev/null)

# The Windows program and its download, and the web page, first: the test build runs them
# when they are there.
./package.sh windows >/dev/null
./package.sh web >/dev/null
build_preset test
build_preset asan
if command -v clang++ >/dev/null; then
    build_preset fuzz
fi

ctest --preset asan --no-label-summary
if command -v clang++ >/dev/null; then
    ctest --preset fuzz --no-label-summary
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
set +e
ctest --preset test --no-label-summary 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
# ctest prints its total time after the summary; repeat the summary so it closes the output.
grep -E '^[0-9]+% tests passed' "$log" | tail -n 1
exit "$status"
