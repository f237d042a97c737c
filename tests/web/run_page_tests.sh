#!/usr/bin/env bash
# Runs the named browser test files, one after another, on the site that RECT_WEB_SITE names,
# or reports them skipped (exit 77) with what supplies the piece that is missing.
#   run_page_tests.sh page.test.mjs visitors.test.mjs
set -euo pipefail
cd "$(dirname "$0")"
# shellcheck source=tests/verdicts.sh
. ../verdicts.sh

[ -f "${RECT_WEB_SITE:?names the built site folder}/index.html" ] ||
    skip "no page in $RECT_WEB_SITE (./package.sh web builds it)"
command -v node >/dev/null || skip "Node.js is not installed (./test.sh installs it)"
node ../../harness/live_page/missing_piece.mjs
exec node --test --test-concurrency=1 "$@"
