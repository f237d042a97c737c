#!/usr/bin/env bash
# Renders docs/screenshots/*.png from the real program under Xvfb: the first frame, a
# square dragged and turned green, and the diamond; and the web page in the page driver's
# Chromium, the square dragged and turned green.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/common.sh
. tools/common.sh

ensure_packages "${HarnessPackages[@]}" "${ScreenshotPackages[@]}"
build_preset test screenshots

# shellcheck source=tools/scratch.sh
. tools/scratch.sh
new_scratch
build/test/tools/screenshots/screenshots "$scratch"
mkdir -p docs/screenshots
for picture in "$scratch"/*.png; do
    # Compressed, and -strip keeps timestamps out of the files, so unchanged pictures stay
    # unchanged in git.
    convert "$picture" -strip "docs/screenshots/$(basename "$picture")"
done

site=$(./package.sh web)
ensure_web_tests
RECT_WEB_SITE=$PWD/$site RECT_WEB_SCREENSHOT=$scratch/web-page.png \
    node --test --test-name-pattern='a drag in one step' tests/web/page.test.mjs >/dev/null
convert "$scratch/web-page.png" -strip docs/screenshots/web-page.png
ls docs/screenshots
