# shellcheck shell=bash
# shellcheck disable=SC2154 # here, niceness and the namespace's functions are tools/roots.sh's
# Sourced by tools/roots.sh: piuparts on a package in a clean root of a system, as the root of
# a user namespace of its own, as the other roots are entered.
#   run_piuparts NAME DEB     installs DEB in a copy of system NAME's plain testbed root,
#                             removes and purges it, and fails where anything is left
#
# piuparts wants root rights. In the namespace it has its root, and there it mounts what it
# mounts (proc, devpts, shm) in the namespace's own mount table; it makes no device node, which
# a user namespace forbids: /dev/ptmx is devpts' own, and its mknod(1) for /dev/null binds this
# machine's device (tools/roots/piuparts/mknod). It is kept from removing its folder, which
# holds those binds until the namespace ends: the folder goes afterwards.
run_piuparts() (
    local name=$1 deb=$2 release scratch options status=0
    release=$(field "$name" release)
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/rect-piuparts-XXXXXX")
    trap 'remove "$scratch"' EXIT
    mapfile -t options < <(namespace_options)
    mkdir "$scratch/root" "$scratch/tmp"
    cp "$deb" "$scratch/"
    # debconf makes its working folder at its first use, which a root mmdebstrap made has not
    # seen, and piuparts' own debootstrapped roots have: it is not the package's.
    # shellcheck disable=SC2016 # expanded by the shell in the namespace, from its arguments
    nice -n "$niceness" unshare "${options[@]}" --mount --pid --fork -- env \
        PATH="$here/tools/roots/piuparts:$PATH" TMPDIR="$scratch/tmp" bash -c '
            set -e
            tar -C "$1/root" --numeric-owner --exclude="./dev/*" -xf "$2"
            ln -s pts/ptmx "$1/root/dev/ptmx"
            piuparts --existing-chroot="$1/root" --keep-tmpdir --distribution="$3" \
                --keep-sources-list --no-upgrade-test --ignore=/var/cache/debconf/tmp.ci/ \
                "$1/$(basename "$4")"' run-piuparts "$scratch" "$(testbed_tarball "$name")" \
        "$release" "$deb" >"$scratch/piuparts.log" 2>&1 || status=$?
    grep -E 'INFO: PASS|ERROR|FAIL' "$scratch/piuparts.log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$scratch/piuparts.log"
        echo "roots.sh: piuparts failed (status $status) on $(basename "$deb") in $name's root" >&2
        return 1
    fi
)
