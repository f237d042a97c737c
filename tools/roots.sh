#!/usr/bin/env bash
# The Debian roots of the systems in harness/systems.ini, made and entered as Debian's own
# build tools make and enter theirs: in user namespaces, with no root rights (roots/namespace.sh).
# Each system's clean roots are made once per machine by mmdebstrap and kept in $RECT_ROOTS,
# by default interactive-rectangle/roots in the user's cache folder (roots/kept.sh); its tests
# run in fresh copies of them in this tree's build/roots (roots/copies.sh); sbuild builds the
# package in them and autopkgtest makes its testbeds of them. COPY below is a system's NAME,
# NAME.run, NAME.rebuild, NAME.test or NAME.unit.
#   roots.sh missing [COPY]       why no root (of COPY) can be made or entered here, nothing
#                                 when one can; it changes nothing
#   roots.sh make NAME            makes NAME's kept base root, where it is missing or a week old
#   roots.sh make-all             makes every kept root, the builders' first, the testers'
#                                 beside them
#   roots.sh fresh COPY           a fresh copy of COPY's kept root (made first where needed)
#   roots.sh path COPY            prints the folder of the copy
#   roots.sh field NAME KEY       prints a key of the system's entry
#   roots.sh test-packages NAME   prints every package ./test.sh installs, for the system's
#                                 architecture
#   roots.sh builder ARCHITECTURE prints the system that builds that architecture's .deb
#   roots.sh builders             prints the architectures that a system builds the .deb of
#   roots.sh sbuild-root ARCHITECTURE
#                                 prints the path of the sbuild root of the system that builds
#                                 that architecture's .deb (made first where needed)
#   roots.sh cross ARCHITECTURE DSC FOLDER
#                                 cross-builds ARCHITECTURE's .deb from the source package DSC
#                                 in a copy of the sbuild root of this machine's architecture
#                                 and the release that builds that architecture's .deb, and
#                                 leaves the .debs and the build's log in FOLDER
#   roots.sh testbed NAME [e2e]   prints the path of the system's testbed root for autopkgtest
#                                 (with the end-to-end test's packages), made first where needed
#   roots.sh autopkgtest-path     prints a PATH for autopkgtest: its unshare back end maps the
#                                 ids as the roots do, and passes QEMU_CPU on to the testbed
#                                 (tools/roots/bin/unshare)
#   roots.sh source COPY          puts this source tree in the copy's /src
#   roots.sh run COPY COMMAND...  runs COMMAND in the copy, its exit status the command's
#   roots.sh run-at ROOT NAME COMMAND...
#                                 runs COMMAND in the copy at ROOT of system NAME
#   roots.sh piuparts NAME DEB    piuparts on DEB in a copy of the system's plain testbed root:
#                                 it installs, removes and purges it, leaving nothing
#   roots.sh clean                removes this tree's copies (build/roots): files there belong
#                                 to the namespace's users, which this user's rm cannot remove
# A root of another architecture runs through Debian's qemu-user-static, whose handler must
# be registered with the kernel: ./test.sh all does that, as root (tools/roots/host.sh).
set -euo pipefail

here=${BASH_SOURCE[0]%/*}
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
here=$(cd "$here/.." && pwd)
table=$here/harness/systems.ini
# shellcheck source=tools/common.sh
. "$here/tools/common.sh"
# shellcheck source=tools/roots/systems.sh
. "$here/tools/roots/systems.sh"
# shellcheck source=tools/roots/namespace.sh
. "$here/tools/roots/namespace.sh"
# shellcheck source=tools/roots/kept.sh
. "$here/tools/roots/kept.sh"
# shellcheck source=tools/roots/copies.sh
. "$here/tools/roots/copies.sh"
# shellcheck source=tools/roots/piuparts.sh
. "$here/tools/roots/piuparts.sh"
# shellcheck source=tools/roots/cross.sh
. "$here/tools/roots/cross.sh"
# The table, read once: every command in a root reads it several times.
system_entries=$(table_entries "$table")
roots=${RECT_ROOTS:-${XDG_CACHE_HOME:-$HOME/.cache}/interactive-rectangle/roots}
# What runs in a root, and mmdebstrap making one, yields the processor to this machine's own
# work: a root's work is the slower for it, never wrong, where a program here may be (wine
# kills a program whose exit takes more than half a second, as under a load of emulation).
niceness=10

# Why no root of COPY (any, where none is named) can be made or entered here.
missing() {
    local why
    why=$(roots_missing)
    [ -z "$why" ] || { echo "$why"; return 0; }
    [ -z "${1:-}" ] || emulation_missing "$(field "$(system_of "$1")" architecture)"
}

case "${1:-}" in
    missing) missing "${2:-}" ;;
    test-packages) test_packages_of "$(system_of "${2:?the system}")" ;;
    make) kept_root "${2:?the system}" base >/dev/null ;;
    make-all) make_all ;;
    fresh) fresh "${2:?the system}" ;;
    path) copy_of "${2:?the system}" ;;
    field) field "${2:?the system}" "${3:?the key}" ;;
    builder) builder "${2:?the architecture}" ;;
    builders) builders | cut -d' ' -f1 ;;
    source) put_source "${2:?the system}" ;;
    sbuild-root) sbuild_tarball "$(builder "${2:?the architecture}")" ;;
    cross) cross_build "${2:?the architecture}" "${3:?the source package}" "${4:?the folder}" ;;
    testbed) testbed_tarball "$(system_of "${2:?the system}")" "${3:-}" ;;
    autopkgtest-path) echo "$here/tools/roots/bin:$PATH" ;;
    clean) remove "$here/build/roots" ;;
    piuparts) run_piuparts "$(system_of "${2:?the system}")" "${3:?the package}" ;;
    run)
        name=${2:?the system}
        shift 2
        run_in "$(system_of "$name")" "$(copy_of "$name")" "$@"
        ;;
    run-at)
        root=${2:?the root} name=${3:?the system}
        shift 3
        run_in "$(system_of "$name")" "$root" "$@"
        ;;
    *)
        echo "usage: $0 missing [COPY] | make NAME | make-all | fresh COPY | path COPY | field NAME KEY | test-packages NAME | builder ARCHITECTURE | builders | sbuild-root ARCHITECTURE | cross ARCHITECTURE DSC FOLDER | testbed NAME [e2e] | autopkgtest-path | source COPY | run COPY COMMAND... | run-at ROOT NAME COMMAND... | clean" >&2
        exit 2
        ;;
esac
