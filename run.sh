#!/usr/bin/env bash
# Installs what the program needs, builds it in release mode, and starts it. Any arguments
# go to the program, which hands them to GLUT (-display, -geometry, ...).
set -euo pipefail
cd "$(dirname "$0")"
# shellcheck source=tools/common.sh
. tools/common.sh

ensure_packages "${BuildPackages[@]}"
build_preset release

if [ -z "${DISPLAY:-}" ]; then
    echo "run.sh: no display (DISPLAY is unset); run it in a desktop session, or headless with: xvfb-run ./run.sh" >&2
    exit 1
fi
exec build/release/src/interactive-rectangle "$@"
