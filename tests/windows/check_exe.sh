#!/usr/bin/env bash
# Checks the Windows program as built, first as a table of the facts a Windows user and a
# release engineer rely on (each row printed, every row checked), then its imports and how
# it exits. It is one self-contained .exe: it imports Windows' own DLLs and no other (no
# freeglut, C++ runtime or threads DLL to ship beside it). And GLUT's header routes start-up
# through freeglut's exit hooks: main calls __glutInitWithExit and __glutCreateWindowWithExit,
# never glutInit or glutCreateWindow, handing both the C library's exit, a jump through
# msvcrt.dll's own; the program brings no exit of its own.
# Usage: check_exe.sh EXE VERSION PRODUCT-NAME COPYRIGHT-LINE (CMake's; skipped, exit 77, when
# the .exe or a tool is missing)
set -euo pipefail
exe=$1 version=$2 product=$3 copyright=$4
objdump=x86_64-w64-mingw32-objdump nm=x86_64-w64-mingw32-nm
# shellcheck source=tests/verdicts.sh
. "$(dirname "$0")/../verdicts.sh"

[ -f "$exe" ] || skip "no Windows program at $exe (./package.sh windows builds it)"
{ command -v "$objdump" && command -v "$nm"; } >/dev/null ||
    skip "mingw-w64's binutils are not installed (./test.sh installs them)"
command -v wrestool >/dev/null || skip "icoutils is not installed (./test.sh installs it)"

headers=$("$objdump" -p "$exe")
sections=$("$objdump" -h "$exe")
symbols=$("$nm" "$exe")
resources=$(wrestool -l "$exe")
manifest=$(wrestool -x --raw --type=24 "$exe")
strings=$(wrestool -x --raw --type=16 "$exe" | strings -el)

characteristic() {
    local flags
    flags=$(awk '$1 == "DllCharacteristics" { print $2 }' <<<"$headers")
    (((0x$flags & $1) != 0))
}
relocations() {
    local size
    size=$(awk '/Base Relocation Directory/ { print $3 }' <<<"$headers")
    ((0x${size:-0} > 0))
}
# objdump marks every section that is not writable READONLY.
no_writable_code() {
    ! grep -E 'CODE' <<<"$sections" | grep -vq 'READONLY'
}
resource() { grep -q -- "--type=$1 $2" <<<"$resources"; }
# A StringFileInfo value: the string after its name.
version_string() { grep -A1 -x "$1" <<<"$strings" | tail -n 1; }
# VS_FIXEDFILEINFO's file version, in the eight bytes after its signature 0xFEEF04BD and
# two more words, little-endian: major.minor.patch.
fixed_version() {
    local bytes
    bytes=$(wrestool -x --raw --type=16 "$exe" | od -An -v -tx1 | tr -s ' \n' ' ' |
        awk '{ for (i = 1; i <= NF - 16; ++i) if ($i $(i+1) $(i+2) $(i+3) == "bd04effe") {
            for (j = 8; j < 16; ++j) printf "%s ", $(i+j); exit } }')
    local b8 b9 b10 b11 b14 b15
    # The build number, bytes 12 and 13, is not the project's.
    read -r b8 b9 b10 b11 _ _ b14 b15 <<<"$bytes"
    echo "$((0x$b11$b10)).$((0x$b9$b8)).$((0x$b15$b14))"
}
no_dpi_awareness() { ! grep -qi '<dpiAware' <<<"$manifest"; }

failed=0
row() {
    local what=$1
    shift
    if "$@"; then
        echo "ok      $what"
    else
        echo "MISSING $what"
        failed=1
    fi
}
row "console subsystem" grep -q 'Subsystem.*(Windows CUI)' <<<"$headers"
row "DYNAMIC_BASE (ASLR)" characteristic 0x40
row "HIGH_ENTROPY_VA" characteristic 0x20
row "NX_COMPAT" characteristic 0x100
row "a relocation table" relocations
row "no section both writable and executable" no_writable_code
row "the stack protector linked in" grep -q ' T __stack_chk_fail$' <<<"$symbols"
row "fortified calls (_FORTIFY_SOURCE)" grep -q ' T __chk_fail$' <<<"$symbols"
row "the icon group freeglut loads (GLUT_ICON)" resource 14 "--name='GLUT_ICON'"
row "version information" resource 16 "--name=1"
row "a manifest" resource 24 "--name=1"
row "the manifest: Windows 10 and 11" grep -q '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' <<<"$manifest"
row "the manifest: UTF-8 code page" grep -q '<activeCodePage[^>]*>UTF-8<' <<<"$manifest"
row "the manifest: no DPI awareness" no_dpi_awareness
row "file version $version" test "$(version_string FileVersion)" = "$version"
row "product version $version" test "$(version_string ProductVersion)" = "$version"
row "fixed file version $version" test "$(fixed_version)" = "$version"
row "product name" test "$(version_string ProductName)" = "$product"
row "the licence's copyright line" test "$(version_string LegalCopyright)" = "$copyright"
row "original file name" test "$(version_string OriginalFilename)" = interactive-rectangle.exe
[ "$failed" -eq 0 ] || fail "the .exe lacks what the table says"

dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "imports: $(tr '\n' ' ' <<<"$dlls")"
foreign=$(grep -viE '^(advapi32|gdi32|glu32|kernel32|msvcrt|opengl32|user32|winmm)\.dll$' <<<"$dlls" || true)
[ -z "$foreign" ] || fail "imports DLLs that are not Windows' own: $foreign"

address() { "$nm" "$exe" | awk -v name="$1" '$3 == name { print $1 }'; }
exit_at=$(address exit)
[ -n "$exit_at" ] || fail "no exit in the program"
"$objdump" -d --disassemble=exit "$exe" | grep -q 'jmp.*<__imp_exit>' ||
    fail "exit is not a jump to msvcrt.dll's"
"$objdump" -p "$exe" | awk '/DLL Name:/ { dll = tolower($3) } dll == "msvcrt.dll" && $NF == "exit" { found = 1 } END { exit !found }' ||
    fail "msvcrt.dll's exit is not imported"

main=$("$objdump" -d --disassemble=main "$exe")
grep -E '<(__)?glut(Init|CreateWindow)|<exit>|<\.refptr\.exit>' <<<"$main" || true
grep -qE 'call +[0-9a-f]+ <(glutInit|glutCreateWindow)>' <<<"$main" &&
    fail "main calls glutInit or glutCreateWindow directly"
# Whether `register` is loaded with `source` between the call before `callee` and the call
# to it. The hook is the third argument of __glutInitWithExit and the second of
# __glutCreateWindowWithExit: r8 and rdx in the Windows x64 calling convention.
passes() {
    awk -v callee="<$1>" -v register="%$2" -v source="<$3>" '
        /call/ && index($0, callee) { found = 1; exit !loaded }
        index($0, register) && index($0, source) { loaded = 1 }
        /call/ { loaded = 0 }
        END { if (!found) exit 1 }' <<<"$main"
}
passes __glutInitWithExit r8 exit || fail "__glutInitWithExit is not called with exit"
passes __glutCreateWindowWithExit rdx .refptr.exit ||
    fail "__glutCreateWindowWithExit is not called with exit"
# .refptr.exit holds exit's address, 8 bytes little-endian.
pointer_at=$(address .refptr.exit)
words=$("$objdump" -s --start-address="0x$pointer_at" \
    --stop-address="$(printf '0x%x' $((0x$pointer_at + 8)))" "$exe" |
    awk '/^ [0-9a-f]+ [0-9a-f]+/ { print $2 $3; exit }')
held=$(awk '{ for (i = length($0) - 1; i >= 1; i -= 2) printf "%s", substr($0, i, 2) }' <<<"$words")
[ "$((0x$held))" = "$((0x$exit_at))" ] || fail ".refptr.exit holds $held, not exit at $exit_at"
echo "start-up hands exit ($exit_at) to __glutInitWithExit and __glutCreateWindowWithExit"
