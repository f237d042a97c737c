#!/usr/bin/env bash
# Runs the page's browser tests on the site that RECT_WEB_SITE names, or reports them skipped
# (exit 77) with what supplies the piece that is missing.
set -euo pipefail
cd "$(dirname "$0")"
skip() { echo "SKIPPED: $*"; exit 77; }

[ -f "${RECT_WEB_SITE:?names the built site folder}/index.html" ] ||
    skip "no page in $RECT_WEB_SITE (./package.sh web builds it)"
command -v node >/dev/null || skip "Node.js is not installed (./test.sh installs it)"
[ -x "${RECT_CHROMIUM:-/usr/bin/chromium}" ] || skip "Chromium is not installed (./test.sh installs it)"
[ -d node_modules/puppeteer-core ] || skip "the tests' npm packages are missing (./test.sh installs them)"
exec node --test page.test.mjs
