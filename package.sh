#!/usr/bin/env bash
# Builds the Debian package of a release build into build/release/.
set -euo pipefail
cd "$(dirname "$0")"
. tools/common.sh

ensure_packages "${BuildPackages[@]}" dpkg-dev file
build_preset release
(cd build/release && quietly cpack -G DEB)
ls build/release/*.deb
