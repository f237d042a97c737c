# shellcheck shell=bash
# shellcheck disable=SC2154 # here, roots and niceness are tools/roots.sh's
# Sourced by tools/roots.sh: the copies of the kept roots that the tests run in, each in this
# tree's build/roots, named after the system and what it proves there: NAME (the root as
# made), NAME.run (the base root with the source tree, for ./run.sh), NAME.rebuild (the same,
# for the package's build with Debian's commands), NAME.test (the tester root with the source
# tree, for ./test.sh's part) and NAME.unit (the unit root with the source tree, for the unit
# and property tests).
#   copy_of COPY            prints the copy's folder
#   fresh COPY              a fresh copy of its kept root in its folder
#   put_source COPY         this source tree in the copy's /src, with its npm packages as this
#                           machine installed them, since npm inside a fresh root may not
#                           reach the registry
#   build_cache NAME        prints the folder of the compilers' work kept for the system's
#                           release and architecture, which every copy finds at
#                           /var/cache/rect-build
#   run_in NAME ROOT COMMAND...
#                           runs COMMAND in the copy at ROOT of system NAME

copy_of() {
    system_of "$1" >/dev/null || return
    echo "$here/build/roots/$1"
}

# KEPT unpacked into FOLDER afresh, with what this machine gives every root it runs: its name
# servers, a policy that lets no package start a service, and dpkg without the syncs that
# keep a machine's files safe through a power cut (a root made for tests does not need them,
# and they take the most of a large install's time). The device nodes stay out: the command's
# own are bound in when it runs.
unpack() {
    local kept=$1 folder=$2
    remove "$folder"
    mkdir -p "$folder"
    as_namespace_root tar -C "$folder" --numeric-owner --exclude='./dev/*' -xf "$kept"
    # Each file is made anew, never written through a link the root holds.
    # shellcheck disable=SC2016 # expanded by the shell in the namespace, from its argument
    as_namespace_root sh -c '
        rm -f "$1/etc/resolv.conf" "$1/usr/sbin/policy-rc.d" "$1/etc/dpkg/dpkg.cfg.d/unsafe-io"
        cp /etc/resolv.conf "$1/etc/resolv.conf"
        printf "#!/bin/sh\n# No service starts in a root made for tests.\nexit 101\n" >"$1/usr/sbin/policy-rc.d"
        chmod 755 "$1/usr/sbin/policy-rc.d"
        echo force-unsafe-io >"$1/etc/dpkg/dpkg.cfg.d/unsafe-io"' unpack "$folder"
    echo "$kept" >"$folder/.made-from"
}

fresh() {
    local kept folder
    kept=$(kept_root_of "$1") && folder=$(copy_of "$1") || return
    unpack "$kept" "$folder"
}

put_source() {
    local copy
    copy=$(copy_of "$1") || return
    remove "$copy/src"
    mkdir -p "$copy/src"
    tar -C "$here" --exclude=./build --exclude=./.git -c . | tar -C "$copy/src" -x
    ensure_npm_packages "$copy/src/web"
    ensure_npm_packages "$copy/src/harness/live_page"
}

# ccache's objects and emscripten's system libraries: the tests' builds there
# (tests/systems/step.sh) compile only what changed since the last run.
build_cache() {
    echo "$roots/$(field "$1" release)-$(field "$1" architecture)-cache"
}

# As autopkgtest's and sbuild's unshare back ends run theirs: as the root of a user namespace
# of its own, in a mount namespace and a PID namespace of its own (tools/roots/enter.sh), with
# a /proc of that PID namespace, no /sys, only the device nodes a program needs, this
# machine's X sockets and the system's build cache bound in. Nothing it starts outlives it:
# when it ends, or this is killed or interrupted, the PID namespace goes with everything in
# it; the mounts go with the mount namespace. Its environment is this one's, but for what
# belongs to this machine's user.
run_in() {
    local name=$1 root=$2 why cache options cpu
    shift 2
    [ -f "$root/.made-from" ] || { echo "roots.sh: no root at $root (roots.sh fresh $name)" >&2; return 2; }
    why=$(missing "$name")
    [ -z "$why" ] || { echo "roots.sh: $why" >&2; return 1; }
    cache=$(build_cache "$name")
    mkdir -p "$cache"
    mapfile -t options < <(namespace_options)
    cpu=$(qemu_cpu "$(field "$name" architecture)")
    [ -z "$cpu" ] || export QEMU_CPU=$cpu
    exec nice -n "$niceness" unshare "${options[@]}" --mount --propagation private -- \
        bash "$here/tools/roots/enter.sh" "$root" "$cache" "$@"
}
