#!/usr/bin/env bash
# Builds the program, the floor and the benchmark in release mode and prints one table of
# figures for both. Takes about a minute; see docs/performance.md for what each figure means.
set -euo pipefail
cd "$(dirname "$0")"
. tools/packages.sh

ensure_packages cmake g++ make pkg-config freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri \
    libx11-dev libxtst-dev libxdamage-dev libgtest-dev libbenchmark-dev xvfb
quietly cmake --preset bench
quietly cmake --build --preset bench --parallel "$(nproc)"
build/bench/bench/rect_bench build/bench/src/interactive-rectangle build/bench/bench/bench-floor
