#!/usr/bin/env bash
# Checks the Windows program as built. It is one self-contained .exe: it imports Windows' own
# DLLs and no other (no freeglut, C++ runtime or threads DLL to ship beside it). And GLUT's
# header routes start-up through freeglut's exit hooks: main calls __glutInitWithExit and
# __glutCreateWindowWithExit, never glutInit or glutCreateWindow, handing both the C
# library's exit, a jump through msvcrt.dll's own; the program brings no exit of its own.
# Usage: check_exe.sh EXE (skipped, exit 77, when the .exe or mingw-w64's tools are missing)
set -euo pipefail
exe=$1 objdump=x86_64-w64-mingw32-objdump nm=x86_64-w64-mingw32-nm
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIPPED: $*"; exit 77; }

[ -f "$exe" ] || skip "no Windows program at $exe (./package.sh windows builds it)"
command -v "$objdump" >/dev/null && command -v "$nm" >/dev/null ||
    skip "mingw-w64's binutils are not installed (./test.sh installs them)"

dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "imports:" $dlls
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
held=$(sed 's/../& /g' <<<"$words" | awk '{ for (i = NF; i >= 1; --i) printf "%s", $i }')
[ "$((0x$held))" = "$((0x$exit_at))" ] || fail ".refptr.exit holds $held, not exit at $exit_at"
echo "start-up hands exit ($exit_at) to __glutInitWithExit and __glutCreateWindowWithExit"
