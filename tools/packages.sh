# shellcheck shell=bash
# The lists are for the scripts that source this, tools_folder is tools/common.sh's:
# shellcheck disable=SC2034,SC2154
# Sourced by tools/common.sh: the Debian packages each kind of build and test needs. The build's
# are debian/control's Build-Depends, the harness's what the package's end-to-end test depends
# on (debian/tests/control), the desktops' and the browsers' in their entries of
# harness/live_program/desktops.ini and harness/live_page/engines.ini; the rest are here. Where
# a release decides a version (clang), the release's own default is named, not a number.
#   test_packages   prints every package ./test.sh installs, one a line: the one list that
#                   ./test.sh, its installs in a system's root and the tester roots take
#   available_packages
#                   the packages of the list it reads, one a line, as the release builds them
#                   for the architecture

# The packages a field of a Debian control file names (Build-Depends of debian/control, the
# Depends of a test of debian/tests/control), one a line: each alternative's first, without
# its version or architectures, and none of debhelper's (debhelper-compat) or autopkgtest's
# (@, @builddeps@) own names.
#   control_packages FILE FIELD [TESTS]   the field of the stanza (the one whose Tests field is
#                                         TESTS, where named)
control_packages() {
    awk -v field="$2" -v tests="${3:-}" '
        BEGIN { RS = ""; FS = "\n" }
        tests == "" || $0 ~ ("(^|\n)Tests: *" tests "(\n|$)") {
            value = ""; inside = 0
            for (i = 1; i <= NF; ++i) {
                if ($i ~ /^#/) continue
                if ($i ~ ("^" field ":")) { inside = 1; value = substr($i, length(field) + 2); continue }
                if (inside && $i ~ /^[ \t]/) { value = value " " $i; continue }
                inside = 0
            }
            n = split(value, items, ",")
            for (j = 1; j <= n; ++j) {
                item = items[j]
                sub(/\|.*/, "", item); gsub(/\([^)]*\)|\[[^]]*\]|<[^>]*>/, "", item)
                gsub(/[ \t]/, "", item)
                if (item != "" && item !~ /^(debhelper-compat|@|@builddeps@)$/) print item
            }
            if (tests != "") exit
        }' "$1"
}
# The program alone (the release preset): debian/control's Build-Depends, which build the
# package, and what builds and runs it beside them: the compiler, make, dpkg-dev (its
# dpkg-parsechangelog reads the changelog when CMake configures the install's files) and
# Mesa's drivers.
mapfile -t BuildPackages < <(control_packages "$tools_folder/../debian/control" Build-Depends)
BuildPackages=(g++ make dpkg-dev libgl1-mesa-dri "${BuildPackages[@]}")
# The harness and the suites as well (the test preset): what the package's end-to-end test
# depends on (debian/tests/control: X11's and libpng's headers, GoogleTest, the X server the
# tests start, setxkbmap for their keyboard layouts), and Google Benchmark.
mapfile -t HarnessPackages < <(control_packages "$tools_folder/../debian/tests/control" Depends e2e |
    grep -vx interactive-rectangle)
HarnessPackages=("${BuildPackages[@]}" "${HarnessPackages[@]}" libbenchmark-dev)
# The desktops the end-to-end suite also runs on, from their entries' "packages" lines, but
# for those whose "architectures" leave out this machine's (or PACKAGES_ARCHITECTURE, where
# the lists are wanted for another).
desktop_table=$(table_entries "$tools_folder/../harness/live_program/desktops.ini") ||
    return 1
mapfile -t DesktopPackages < <(awk -F '\t' -v here="${PACKAGES_ARCHITECTURE:-$machine_architecture}" '
    NF == 1 { order[++count] = $1 }
    $2 == "packages" { packages[$1] = $3 }
    $2 == "architectures" { runs[$1] = (" " $3 " ") ~ (" " here " ") }
    END {
        for (i = 1; i <= count; ++i) {
            name = order[i]
            if ((name in runs) && !runs[name]) continue
            n = split(packages[name], words, " ")
            for (j = 1; j <= n; ++j) print words[j]
        }
    }' <<<"$desktop_table")
unset desktop_table
# The Windows program: the cross-compiler, what builds freeglut from Debian's source package
# (apt-get source unpacks with dpkg-source), what renders its icon, and zip; wrestool
# (icoutils) reads its resources in the tests, and wine (a desktop) runs it.
WindowsBuildPackages=(cmake make g++-mingw-w64-x86-64-posix dpkg-dev librsvg2-bin icoutils zip)
# Debian's Node.js and npm, where the machine has no Node.js of its own (see ensure_node in
# tools/install.sh): emscripten and the browser tests run on it.
NodePackages=(nodejs npm)
# Debian's emscripten, for the web page; the browser tests add the engines' packages, which
# their table names.
WebBuildPackages=(cmake make emscripten dpkg-dev zip)
engine_packages() {
    local entries engine
    entries=$(table_entries "$tools_folder/../harness/live_page/engines.ini") || return 1
    for engine in $(entries_names "$entries"); do entries_field "$entries" "$engine" package; done
}
mapfile -t WebTestPackages < <(printf '%s\n' "${WebBuildPackages[@]}" && engine_packages)
# The Debian package, as ./package.sh builds this machine's: dpkg-buildpackage, with debhelper
# (which debhelper-compat names) and the build's packages.
DebBuildPackages=("${BuildPackages[@]}" debhelper)
# What the package test checks the packages with: reprotest, which builds this machine's twice
# with variations (faketime varies the time, diffoscope shows what differs); lintian, blhc,
# hardening-check (devscripts), man, the desktop entry's and AppStream's validators and
# AppStream's catalog generator.
DebCheckPackages=("${DebBuildPackages[@]}" reprotest faketime diffoscope-minimal
    desktop-file-utils lintian blhc devscripts man-db appstream appstream-compose)
# valgrind for the memcheck test; the release's clang with its sanitizer and fuzzer runtimes
# (libclang-rt-dev follows the release's default clang) for the fuzz preset; the formatter and
# the analysers of the lint tests, shellcheck among them.
AnalysisPackages=(valgrind clang libclang-rt-dev clang-format clang-tidy cppcheck shellcheck)
# The systems' roots (tools/roots.sh): mmdebstrap makes them; newuidmap and newgidmap (uidmap)
# map a user's subordinate ids into the user namespaces they are made and entered in;
# qemu-user-static runs those of another architecture, which mmdebstrap checks with arch-test.
# sbuild builds the packages in them, and autopkgtest runs the package's tests there.
SystemsPackages=(mmdebstrap uidmap qemu-user-static arch-test sbuild autopkgtest piuparts)
# ccache keeps the compilers' work of the tests' builds from run to run, ./test.sh's own and
# those in a system's root (tests/systems/step.sh).
BuildCachePackages=(ccache)
# tools/screenshots.sh converts the captured pictures to PNG.
ScreenshotPackages=(imagemagick)

# What the release does not build for the architecture, or builds under another name, is
# harness/architectures.ini's: available_packages takes a list, one a line, and leaves out or
# renames those, for this machine's release and architecture, or PACKAGES_RELEASE's and
# PACKAGES_ARCHITECTURE's.
available_packages() {
    local architecture=${PACKAGES_ARCHITECTURE:-$machine_architecture} release not_built named
    release=${PACKAGES_RELEASE:-$(. /etc/os-release && echo "${VERSION_CODENAME:-}")}
    not_built=$(table_field "$tools_folder/../harness/architectures.ini" "$architecture" not-built)
    named=$(table_field "$tools_folder/../harness/architectures.ini" "$architecture" named)
    awk -v release="$release" -v not_built="$not_built" -v named="$named" '
        function of_release(word, part) {
            return split(word, part, ":") == 2 && part[1] == release
        }
        BEGIN {
            n = split(not_built, words, " ")
            for (i = 1; i <= n; ++i) if (of_release(words[i], part)) left[part[2]] = 1
            n = split(named, words, " ")
            for (i = 1; i <= n; ++i)
                if (of_release(words[i], part) && split(part[2], pair, "=") == 2) other[pair[1]] = pair[2]
        }
        $0 in left { next }
        $0 in other { print other[$0]; next }
        { print }'
}

test_packages() {
    printf '%s\n' "${HarnessPackages[@]}" "${DesktopPackages[@]}" "${WindowsBuildPackages[@]}" \
        "${WebTestPackages[@]}" "${DebCheckPackages[@]}" "${AnalysisPackages[@]}" \
        "${SystemsPackages[@]}" "${BuildCachePackages[@]}" "${NodePackages[@]}" |
        available_packages | sort -u
}
