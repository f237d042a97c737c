#!/usr/bin/env bash
# Unpacks the Windows download and checks it holds the program, the licence and the text on
# running it; then runs the unpacked program through the end-to-end first-frame check under
# wine (the caller's environment names the desktop and the wine prefix).
# Usage: check_zip.sh ZIP E2E-TESTS (skipped, exit 77, when the zip or wine is missing, or
# wine does not run here: RECT_UNAVAILABLE says why)
set -euo pipefail
zip=$1 e2e=$2
# shellcheck source=tests/verdicts.sh
. "$(dirname "$0")/../verdicts.sh"

[ -z "${RECT_UNAVAILABLE:-}" ] || skip "$RECT_UNAVAILABLE"
[ -f "$zip" ] || skip "no Windows download at $zip (./package.sh windows builds it)"
command -v wine >/dev/null || skip "wine is not installed (./test.sh installs it)"
# shellcheck source=tools/scratch.sh
. "$(dirname "$0")/../../tools/scratch.sh"
new_scratch

(cd "$scratch" && cmake -E tar xf "$zip")
folder=$scratch/$(basename "$zip" .zip)
ls -l "$folder"
for file in interactive-rectangle.exe LICENSE.txt README.txt; do
    [ -s "$folder/$file" ] || fail "the zip has no $file in $(basename "$folder")"
done
grep -q 'MIT License' "$folder/LICENSE.txt" || fail "LICENSE.txt is not the licence"
# What a Windows user needs to know before the first start, in Windows' line endings.
readme=$(tr -d '\r' <"$folder/README.txt" | tr '\n' ' ')
for said in 'Windows 10 and Windows 11' 'SmartScreen' 'closing that console window'; do
    grep -q "$said" <<<"$readme" || fail "README.txt does not say '$said'"
done
[ "$(grep -c $'\r$' "$folder/README.txt")" = "$(wc -l <"$folder/README.txt")" ] ||
    fail "README.txt has lines without CRLF"
RECT_PROGRAM=$folder/interactive-rectangle.exe "$e2e" --gtest_filter='Smoke.*'
