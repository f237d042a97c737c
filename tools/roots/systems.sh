# shellcheck shell=bash
# shellcheck disable=SC2154 # table and system_entries are tools/roots.sh's
# Sourced by tools/roots.sh: harness/systems.ini as the roots read it, once a command.
#   field NAME KEY          the value of KEY in system NAME's entry; nothing where it has none
#   system_names            the systems, in the table's order
#   builders                each system that builds the .deb of its architecture, as
#                           "ARCHITECTURE NAME"
#   builder ARCHITECTURE    the system that builds that architecture's .deb
#   cross_builder ARCHITECTURE
#                           the system of this machine's architecture and of the release of
#                           ARCHITECTURE's builder, whose sbuild root cross-builds its .deb
#   system_of COPY          the system of a copy's name: NAME, NAME.run, NAME.test, NAME.unit
#                           or NAME.rebuild
#   has_proof NAME PROOF    whether the system's entry proves PROOF there (deb, run, ...)
#   uses_copies NAME        whether any proof of the system runs in copies of its roots (all
#                           but the package's, which sbuild, autopkgtest and piuparts run in
#                           roots of their own, and the package lists)
#   e2e_from_here NAME      whether the package's end-to-end suite runs from this machine, on
#                           the package installed in a copy of the system's root, rather than
#                           by autopkgtest: under emulation, where the architecture is another
#                           than this machine's and runs under qemu (see
#                           tests/systems/CMakeLists.txt)

field() {
    entries_field "$system_entries" "$1" "$2"
}

system_names() {
    entries_names "$system_entries"
}

builders() {
    local name
    for name in $(system_names); do
        [ "$(field "$name" builds)" != deb ] || echo "$(field "$name" architecture) $name"
    done
}

builder() {
    local name
    name=$(builders | awk -v architecture="$1" '$1 == architecture { print $2; exit }')
    [ -n "$name" ] || { echo "roots.sh: no system in $table builds the .deb for $1" >&2; return 2; }
    echo "$name"
}

cross_builder() {
    local release name
    release=$(field "$(builder "$1")" release) || return 2
    for name in $(system_names); do
        if [ "$(field "$name" release)" = "$release" ] &&
            [ "$(field "$name" architecture)" = "$machine_architecture" ]; then
            echo "$name"
            return 0
        fi
    done
    echo "roots.sh: no $machine_architecture system in $table of $release, to cross-build for $1" >&2
    return 2
}

has_proof() {
    [[ " $(field "$1" proves) " == *" $2 "* ]]
}

uses_copies() {
    field "$1" proves | tr ' ' '\n' | grep -qvx -e deb -e piuparts -e lists || e2e_from_here "$1"
}

e2e_from_here() {
    local architecture
    architecture=$(field "$1" architecture)
    has_proof "$1" deb && [ "$architecture" != "$machine_architecture" ] &&
        [ -n "$(qemu_name "$architecture")" ]
}

system_of() {
    local name=${1%.test}
    name=${name%.run}
    name=${name%.unit}
    name=${name%.rebuild}
    [ -n "$(field "$name" release)" ] || { echo "roots.sh: no system called $name in $table" >&2; return 2; }
    echo "$name"
}
