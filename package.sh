#!/usr/bin/env bash
# Builds the Debian package of a release build into build/release/: Debian's own compiler
# and linker flags with every hardening feature on, the binary stripped as Debian strips, and
# every timestamp taken from the changelog, so that the same source gives the same bytes in
# any folder.
set -euo pipefail
cd "$(dirname "$0")"
. tools/common.sh

ensure_packages "${BuildPackages[@]}" dpkg-dev file

# dpkg-buildflags maps this folder to "." (-ffile-prefix-map), keeping it out of the binary.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
# CMake reads CXXFLAGS only on a first configure and never CPPFLAGS, so they go in explicitly.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)
export SOURCE_DATE_EPOCH
quietly cmake --preset release \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)"
quietly cmake --build --preset release --parallel "$(nproc)"
(cd build/release && quietly cpack -G DEB)
ls build/release/*.deb
