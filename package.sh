#!/usr/bin/env bash
# Builds the Debian package of a release build into build/release/.
set -euo pipefail
cd "$(dirname "$0")"
. tools/packages.sh

ensure_packages cmake g++ make pkg-config freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri \
    dpkg-dev file
quietly cmake --preset release
quietly cmake --build --preset release --parallel "$(nproc)"
(cd build/release && quietly cpack -G DEB)
ls build/release/*.deb
