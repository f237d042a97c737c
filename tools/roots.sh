#!/usr/bin/env bash
# The Debian roots of the systems in harness/systems.ini, in build/deps/roots/NAME:
#   roots.sh missing              why no root can be made or entered here; nothing when one can
#   roots.sh make NAME            makes the root with mmdebstrap, once: it is reused while the
#                                 system's release and architecture and this machine's apt
#                                 sources stay the same
#   roots.sh path NAME            prints its folder
#   roots.sh field NAME KEY       prints a key of the system's entry
#   roots.sh source NAME          puts this source tree in the root's /src (its build folder
#                                 kept), with the npm packages installed from this machine,
#                                 since npm inside a fresh root may not reach the registry
#   roots.sh run NAME COMMAND...  runs COMMAND in the root, from /, with /proc, /sys, /dev and
#                                 this machine's X sockets mounted in a mount namespace of its
#                                 own, so that the mounts go with the command however it ends;
#                                 the command keeps the process (exec), environment and exit
#                                 status it is given
# Every root comes from Debian's packages and this machine's own apt sources, the release's
# codename put in place of this machine's; nothing else is downloaded. It needs root rights.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
table=$here/harness/systems.ini
. "$here/tools/common.sh"

field() {
    awk -v name="[$1]" -v key="$2" '
        /^\[/ { inside = ($0 == name) }
        inside && $0 ~ "^" key " *=" { sub("^[^=]*= *", ""); print; exit }' "$table"
}

root_of() {
    [ -n "$(field "$1" release)" ] || { echo "roots.sh: no system called $1 in $table" >&2; exit 2; }
    echo "$here/build/deps/roots/$1"
}

missing() {
    [ "$(id -u)" -eq 0 ] || { echo "making and entering a root needs root rights"; return; }
    local command
    for command in mmdebstrap unshare chroot mount; do
        command -v "$command" >/dev/null || { echo "$command is not installed (./test.sh installs it)"; return; }
    done
}

make_root() {
    local name=$1 root release architecture stamp scratch
    root=$(root_of "$name")
    release=$(field "$name" release)
    architecture=$(field "$name" architecture)
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' RETURN
    debian_sources deb "$release" >"$scratch/sources"
    stamp="$release $architecture $(sha256sum <"$scratch/sources" | cut -c1-16)"
    if [ "$(cat "$root/.made-for" 2>/dev/null)" = "$stamp" ]; then
        return 0
    fi
    rm -rf "$root"
    mkdir -p "$(dirname "$root")"
    mmdebstrap --quiet --variant=apt --architectures="$architecture" "$release" "$root" \
        "$scratch/sources" >"$scratch/mmdebstrap.log" 2>&1 || {
        cat "$scratch/mmdebstrap.log" >&2
        rm -rf "$root"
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
    find "$root/src" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
    tar -C "$here" --exclude=./build --exclude=./.git --exclude=node_modules -c . |
        tar -C "$root/src" -x
    ensure_npm_packages "$root/src/web"
    ensure_npm_packages "$root/src/harness/live_page"
}

run_in_root() {
    local root
    root=$(root_of "$1")
    shift
    [ -f "$root/.made-for" ] || { echo "roots.sh: no root at $root (roots.sh make $(basename "$root"))" >&2; exit 2; }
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

case "${1:-}" in
    missing) missing ;;
    make) make_root "${2:?the system}" ;;
    path) root_of "${2:?the system}" ;;
    field) field "${2:?the system}" "${3:?the key}" ;;
    source) put_source "${2:?the system}" ;;
    run)
        name=${2:?the system}
        shift 2
        run_in_root "$name" "$@"
        ;;
    *)
        echo "usage: $0 missing | make NAME | path NAME | field NAME KEY | source NAME | run NAME COMMAND..." >&2
        exit 2
        ;;
esac
