#!/usr/bin/env bash
# The Debian roots of the systems in harness/systems.ini, in build/deps/roots/NAME (or the
# folder RECT_ROOTS names, which copies of the source tree share):
#   roots.sh missing [NAME]       why no root (of NAME) can be made or entered here; nothing
#                                 when one can. For another architecture it first enables
#                                 its emulation, where that can be done (see below)
#   roots.sh make NAME            makes the root with mmdebstrap, once: it is reused while the
#                                 system's release and architecture and this machine's apt
#                                 sources stay the same
#   roots.sh make-all             makes every root, the builders' first (./test.sh does it
#                                 in the background while it builds)
#   roots.sh path NAME            prints its folder
#   roots.sh field NAME KEY       prints a key of the system's entry
#   roots.sh builder ARCHITECTURE prints the system that builds that architecture's .deb
#   roots.sh builders             prints the architectures that a system builds the .deb of
#   roots.sh source NAME          puts this source tree in the root's /src (its build folder
#                                 kept), with the npm packages installed from this machine,
#                                 since npm inside a fresh root may not reach the registry
#   roots.sh package NAME         builds this source tree's .deb in NAME's builder root, a
#                                 root of its own with the build packages, in a copy of the
#                                 tree at this tree's path there; its build folder comes back
#                                 as build/release-ARCHITECTURE
#   roots.sh run NAME COMMAND...  runs COMMAND in the root, from /, with /proc, /sys, /dev and
#                                 this machine's X sockets mounted in a mount namespace of its
#                                 own, so that the mounts go with the command however it ends;
#                                 the command keeps the process (exec), environment and exit
#                                 status it is given
# Every root comes from Debian's packages and this machine's own apt sources, the release's
# codename put in place of this machine's; nothing else is downloaded. It needs root rights.
# A root of another architecture runs through Debian's qemu-user-static: where binfmt_misc is
# not mounted, or qemu's handler for the architecture not registered and enabled, this does
# so, and leaves it so for later runs. It changes nothing else on the machine.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
table=$here/harness/systems.ini
. "$here/tools/common.sh"

field() {
    awk -v name="[$1]" -v key="$2" '
        /^\[/ { inside = ($0 == name) }
        inside && $0 ~ "^" key " *=" { sub("^[^=]*= *", ""); print; exit }' "$table"
}

roots=${RECT_ROOTS:-$here/build/deps/roots}

root_of() {
    [ -n "$(field "$1" release)" ] || { echo "roots.sh: no system called $1 in $table" >&2; exit 2; }
    echo "$roots/$1"
}

builder_of() { echo "$(root_of "$1").builder"; }

# Each system that builds the .deb of its architecture: "ARCHITECTURE NAME".
builders() {
    local name
    for name in $(sed -n 's/^\[\(.*\)\]$/\1/p' "$table"); do
        [ "$(field "$name" builds)" != deb ] || echo "$(field "$name" architecture) $name"
    done
}

builder() {
    local name
    name=$(builders | awk -v architecture="$1" '$1 == architecture { print $2; exit }')
    [ -n "$name" ] || { echo "roots.sh: no system in $table builds the .deb for $1" >&2; exit 2; }
    echo "$name"
}

# qemu's name of a Debian architecture, where it differs.
qemu_name() {
    case $1 in
        arm64) echo aarch64 ;;
        *) echo "$1" ;;
    esac
}

# Lets this machine run ARCHITECTURE's programs: mounts binfmt_misc and registers and enables
# the handler that qemu-user-static describes in binfmt.d, where either is missing. Says why
# when it cannot.
enable_emulation() {
    local architecture=$1 qemu handler conf
    [ "$architecture" = "$(dpkg --print-architecture)" ] && return 0
    qemu=$(qemu_name "$architecture")
    conf=/usr/lib/binfmt.d/qemu-$qemu.conf
    handler=/proc/sys/fs/binfmt_misc/qemu-$qemu
    [ -f "$conf" ] || { echo "no emulation of $architecture: $conf is missing (qemu-user-static; ./test.sh installs it)"; return; }
    if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null ||
            { echo "no emulation of $architecture: binfmt_misc cannot be mounted here"; return; }
    fi
    if [ ! -e "$handler" ]; then
        grep -v '^#' "$conf" >/proc/sys/fs/binfmt_misc/register 2>/dev/null ||
            { echo "no emulation of $architecture: its binfmt_misc handler cannot be registered"; return; }
    fi
    grep -qx enabled "$handler" || echo 1 >"$handler"
}

missing() {
    [ "$(id -u)" -eq 0 ] || { echo "making and entering a root needs root rights"; return; }
    local command
    for command in mmdebstrap unshare chroot mount; do
        command -v "$command" >/dev/null || { echo "$command is not installed (./test.sh installs it)"; return; }
    done
    [ -z "${1:-}" ] || enable_emulation "$(field "$1" architecture)"
}

# Makes the root of system NAME in FOLDER with PACKAGES installed besides apt, once. One
# process at a time makes a root; another that wants it meanwhile waits and then finds it
# made.
make_root() {
    mkdir -p "$(dirname "$2")"
    (
        exec 9>"$2.lock"
        flock 9
        make_root_alone "$@"
    )
}

make_root_alone() {
    local name=$1 root=$2 release architecture stamp scratch
    shift 2
    release=$(field "$name" release)
    architecture=$(field "$name" architecture)
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"; trap - RETURN' RETURN
    debian_sources deb "$release" >"$scratch/sources"
    stamp="$release $architecture $(sha256sum <"$scratch/sources" | cut -c1-16) $*"
    if [ "$(cat "$root/.made-for" 2>/dev/null)" = "$stamp" ]; then
        return 0
    fi
    local why
    why=$(missing "$name")
    [ -z "$why" ] || { echo "roots.sh: $why" >&2; exit 1; }
    # A root that something has mounted into (a command still running there, mmdebstrap
    # killed half-way) is never removed across into those mounts.
    rm -rf --one-file-system "$root"
    local include=()
    [ $# -eq 0 ] || include=(--include="$(
        IFS=,
        echo "$*"
    )")
    mmdebstrap --quiet --variant=apt --architectures="$architecture" "${include[@]}" \
        "$release" "$root" "$scratch/sources" >"$scratch/mmdebstrap.log" 2>&1 || {
        cat "$scratch/mmdebstrap.log" >&2
        rm -rf --one-file-system "$root"
        exit 1
    }
    # apt in the root looks names up as this machine does; and dpkg there skips the syncs that
    # keep a machine's files safe through a power cut, which a root made for tests does not
    # need (they take the most of a large install's time).
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
    echo "$stamp" >"$root/.made-for"
}

put_source() {
    local root
    root=$(root_of "$1")
    mkdir -p "$root/src"
    find "$root/src" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf --one-file-system {} +
    tar -C "$here" --exclude=./build --exclude=./.git --exclude=node_modules -c . |
        tar -C "$root/src" -x
    ensure_npm_packages "$root/src/web"
    ensure_npm_packages "$root/src/harness/live_page"
}

# Runs COMMAND in the root of system NAME in FOLDER.
run_in() {
    local name=$1 root=$2
    shift 2
    [ -f "$root/.made-for" ] || { echo "roots.sh: no root at $root (roots.sh make $name)" >&2; exit 2; }
    local why
    why=$(enable_emulation "$(field "$name" architecture)")
    [ -z "$why" ] || { echo "roots.sh: $why" >&2; exit 1; }
    cd "$root"
    exec unshare --mount --propagation private -- bash -c '
        set -e
        root=$1
        shift
        mount -t proc proc "$root/proc"
        mount -t sysfs sysfs "$root/sys"
        mount --rbind /dev "$root/dev"
        mkdir -p "$root/tmp/.X11-unix"
        if [ -d /tmp/.X11-unix ]; then mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"; fi
        exec chroot "$root" "$@"' roots.sh "$root" "$@"
}

# The builder root of system NAME: its root with the packages that build the .deb.
make_builder() {
    . "$here/tools/packages.sh"
    make_root "$1" "$(builder_of "$1")" "${DebBuildPackages[@]}"
}

# Every root, and first the builder roots, which ./package.sh all needs first.
make_all() {
    local name
    for name in $(builders | cut -d' ' -f2); do
        make_builder "$name"
    done
    for name in $(sed -n 's/^\[\(.*\)\]$/\1/p' "$table"); do
        make_root "$name" "$(root_of "$name")"
    done
}

# The .deb of this tree, built in the builder root of system NAME, natively for its
# architecture, from a copy of the tree at the tree's own path there: the build is as
# reproducible across folders there as here. The copy goes afterwards; its build folder comes
# back as build/release-ARCHITECTURE.
package_in_builder() {
    local name=$1 builder architecture copy
    builder=$(builder_of "$name")
    architecture=$(field "$name" architecture)
    make_builder "$name"
    copy=$builder$here
    rm -rf --one-file-system "$copy"
    mkdir -p "$copy"
    tar -C "$here" --exclude=./build --exclude=./.git --exclude=node_modules -c . | tar -C "$copy" -x
    (run_in "$name" "$builder" bash -c 'cd "$1" && ./package.sh deb >/dev/null' package "$here") || {
        rm -rf --one-file-system "$copy"
        exit 1
    }
    rm -rf "$here/build/release-$architecture"
    mkdir -p "$here/build"
    cp -a "$copy/build/release" "$here/build/release-$architecture"
    rm -rf --one-file-system "$copy"
}

case "${1:-}" in
    missing) missing "${2:-}" ;;
    make) make_root "${2:?the system}" "$(root_of "$2")" ;;
    make-all) make_all ;;
    path) root_of "${2:?the system}" ;;
    field) field "${2:?the system}" "${3:?the key}" ;;
    builder) builder "${2:?the architecture}" ;;
    builders) builders | cut -d' ' -f1 ;;
    source) put_source "${2:?the system}" ;;
    package) package_in_builder "${2:?the system}" ;;
    run)
        name=${2:?the system}
        shift 2
        run_in "$name" "$(root_of "$name")" "$@"
        ;;
    *)
        echo "usage: $0 missing [NAME] | make NAME | make-all | path NAME | field NAME KEY | builder ARCHITECTURE | builders | source NAME | package NAME | run NAME COMMAND..." >&2
        exit 2
        ;;
esac
