#!/usr/bin/env bash
# Renders docs/screenshots/*.png from the real program under Xvfb: the first frame, a
# square dragged and turned green, and the diamond; and the web page in the browser tests'
# Chromium, the square dragged and turned green.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/common.sh

ensure_packages "${HarnessPackages[@]}" "${ScreenshotPackages[@]}"
build_preset test e2e_screenshots

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
build/test/tests/e2e/e2e_screenshots "$scratch"
mkdir -p docs/screenshots
for picture in "$scratch"/*.ppm; do
    name=$(basename "$picture" .ppm)
    # -strip keeps timestamps out of the files, so unchanged pictures stay unchanged in git.
    convert "$picture" -strip "docs/screenshots/$name.png"
done

./package.sh web >/dev/null
ensure_web_tests
RECT_WEB_SITE=$PWD/build/web/site RECT_WEB_SCREENSHOT=$scratch/web-page.png \
    node --test --test-name-pattern='a drag in one step' tests/web/page.test.mjs >/dev/null
convert "$scratch/web-page.png" -strip docs/screenshots/web-page.png
ls docs/screenshots
