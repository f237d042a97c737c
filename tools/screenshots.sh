#!/usr/bin/env bash
# Renders docs/screenshots/*.png from the real program under Xvfb: the first frame, a
# square dragged and turned green, and the diamond.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh

ensure_packages cmake g++ make pkg-config freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri \
    libx11-dev libxtst-dev libxdamage-dev libgtest-dev xvfb imagemagick
quietly cmake --preset test
quietly cmake --build --preset test --target e2e_screenshots --parallel "$(nproc)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
build/test/tests/e2e/e2e_screenshots "$scratch"
mkdir -p docs/screenshots
for picture in "$scratch"/*.ppm; do
    name=$(basename "$picture" .ppm)
    # -strip keeps timestamps out of the files, so unchanged pictures stay unchanged in git.
    convert "$picture" -strip "docs/screenshots/$name.png"
done
ls docs/screenshots
