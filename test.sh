#!/usr/bin/env bash
# Installs what the build and the tests need, builds the test configuration (warnings as
# errors) and runs every test. The last line printed is ctest's summary.
set -euo pipefail
cd "$(dirname "$0")"
. tools/packages.sh

ensure_packages cmake g++ make pkg-config freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri \
    libx11-dev libxtst-dev libxdamage-dev libgtest-dev xvfb
quietly cmake --preset test
quietly cmake --build --preset test --parallel "$(nproc)"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
set +e
ctest --preset test --no-label-summary 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
# ctest prints its total time after the summary; repeat the summary so it closes the output.
grep -E '^[0-9]+% tests passed' "$log" | tail -n 1
exit "$status"
