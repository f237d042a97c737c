#!/usr/bin/env bash
# The wine prefix the Windows program runs in for the end-to-end tests: a fresh one of the
# test run's own, never the user's ~/.wine, with one persistent wineserver for the whole run.
#   wine_prefix.sh start   make the prefix anew and start its wineserver
#   wine_prefix.sh stop    end its wineserver and every wine process in it
# WINEPREFIX names the prefix (desktops.ini's wine entry sets it). Both are skipped (exit 77)
# where wine does not run (RECT_UNAVAILABLE says why) or is not installed.
set -euo pipefail
# shellcheck source=tests/verdicts.sh
. "$(dirname "$0")/../verdicts.sh"
export WINEPREFIX=${WINEPREFIX:?names the prefix} WINEDEBUG=-all
unset DISPLAY
[ -z "${RECT_UNAVAILABLE:-}" ] || skip "$RECT_UNAVAILABLE"
command -v wine >/dev/null || skip "wine is not installed (./test.sh installs it)"

case $1 in
    start)
        wineserver -k 2>/dev/null || true
        rm -rf "$WINEPREFIX"
        wineboot --init >/dev/null 2>&1
        # freeglut for Windows hands the DISPLAY variable to CreateDC, which fails on an X
        # display name; on the Windows side it must name the display device instead.
        wine reg add 'HKCU\Environment' /v DISPLAY /t REG_SZ /d DISPLAY /f >/dev/null 2>&1
        # Made without a display, the prefix's desktop process would linger and spoil the
        # tests' starts: end everything, and keep a server alone for the run.
        wineserver -k 2>/dev/null || true
        wineserver -w
        wineserver -p >/dev/null 2>&1 </dev/null
        ;;
    stop)
        wineserver -k 2>/dev/null || true
        ;;
    *)
        echo "usage: $0 start|stop" >&2
        exit 2
        ;;
esac
