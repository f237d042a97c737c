#!/usr/bin/env bash
# Builds the Debian package from this build tree, checks its control data and file list,
# unpacks it into a scratch root, and runs the unpacked program through the end-to-end
# first-frame check.
# Usage: check_package.sh CPACK CPACK-CONFIG E2E-TESTS
set -euo pipefail
cpack=$1 config=$2 e2e=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$cpack" --config "$config" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log"
    exit 1
}
deb=$(find "$scratch/out" -maxdepth 1 -name '*.deb' | head -n 1)
[ -n "$deb" ] || { echo "cpack made no .deb"; cat "$scratch/cpack.log"; exit 1; }

fail() { echo "FAIL: $*"; exit 1; }

info=$(dpkg-deb -I "$deb")
echo "$info"
field() { printf '%s\n' "$info" | sed -n "s/^ $1: //p"; }
[ "$(field Package)" = interactive-rectangle ] || fail "package name"
[[ "$(field Version)" =~ ^[0-9]+\.[0-9]+\.[0-9]+ ]] || fail "version"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
[ -n "$(field Description)" ] || fail "no description"
depends=$(field Depends)
for library in libc6 libglut libglu libgl1-mesa-dri; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[[ "$depends" =~ (libopengl0|libgl1[^-]|libgl1$) ]] || fail "Depends names no OpenGL library: $depends"

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
echo "$files"
for wanted in ./usr/bin/interactive-rectangle \
    ./usr/share/applications/interactive-rectangle.desktop \
    ./usr/share/icons/hicolor/scalable/apps/interactive-rectangle.svg; do
    grep -qx "$wanted" <<<"$files" || fail "missing $wanted"
done

dpkg -x "$deb" "$scratch/root"
desktop-file-validate "$scratch/root/usr/share/applications/interactive-rectangle.desktop" ||
    fail "desktop entry"
[ -x "$scratch/root/usr/bin/interactive-rectangle" ] || fail "the program is not executable"
RECT_PROGRAM="$scratch/root/usr/bin/interactive-rectangle" "$e2e" --gtest_filter='Smoke.*'
