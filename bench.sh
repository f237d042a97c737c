#!/usr/bin/env bash
# Builds the program, the floor and the benchmark in release mode and prints one table of
# figures for both; then builds the web page and prints its figures beside a WebGL floor's.
# Takes about three minutes; see docs/performance.md for what each figure means.
set -euo pipefail
cd "$(dirname "$0")"
# shellcheck source=tools/common.sh
. tools/common.sh

ensure_packages "${HarnessPackages[@]}"
build_preset bench
build/bench/bench/bench_figures build/bench/src/interactive-rectangle build/bench/bench/bench_floor

ensure_web_tests
site=$(./package.sh web)
node bench/web/page_figures.mjs "$site"
