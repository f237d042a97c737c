#!/usr/bin/env bash
# The Debian roots of the systems in harness/systems.ini, made and entered as Debian's own
# build tools (sbuild's and autopkgtest's unshare back ends) make and enter theirs: in user
# namespaces, with no root rights, and none used when this runs as root either.
#
# Each system's clean root is made once per machine by mmdebstrap (its unshare mode) and kept
# as a tarball in $RECT_ROOTS, by default interactive-rectangle/roots in the user's cache
# folder ($XDG_CACHE_HOME, else ~/.cache), named by what made it: the release, the
# architecture, what it holds (base; build, with the packages that build the .deb; test, with
# every package ./test.sh installs; unit, with the harness's) and a digest of those packages
# and of this machine's apt sources. A kept root a week old is made again, so that it never
# falls far behind its release's archive. The tests of a system take a fresh copy of it in
# this tree's build/roots/NAME; those of ./test.sh there (proves test) a copy of their own,
# NAME.test, of its test root, so that they need not wait for the installs (the packages
# resolve and install as mmdebstrap makes it); ./run.sh's there (proves run) a copy of their
# own, NAME.source, of its base root, so that they need not wait for the .deb's tests and
# start from the root as made; the unit tests there (proves unit) a copy of their own,
# NAME.unit, of its unit root (with the harness's packages), for the same reason as the
# tester's.
# COPY below is a system's NAME, NAME.test, NAME.source or NAME.unit.
#   roots.sh missing [COPY]       why no root (of COPY) can be made or entered here, nothing
#                                 when one can; it changes nothing
#   roots.sh make NAME            makes NAME's kept root, where it is missing or a week old
#   roots.sh make-all             makes every kept root, the builders' first, the testers'
#                                 beside them
#   roots.sh fresh COPY           a fresh copy of COPY's kept root (made first where needed)
#                                 in its folder, with this machine's name servers
#   roots.sh path COPY            prints the folder of the copy
#   roots.sh field NAME KEY       prints a key of the system's entry
#   roots.sh test-packages NAME   prints every package ./test.sh installs, for the system's
#                                 architecture
#   roots.sh builder ARCHITECTURE prints the system that builds that architecture's .deb
#   roots.sh builders             prints the architectures that a system builds the .deb of
#   roots.sh source COPY          puts this source tree in the copy's /src, with its npm
#                                 packages as this machine installed them, since npm inside
#                                 a fresh root may not reach the registry
#   roots.sh package NAME         builds this source tree's .deb natively in a fresh copy of
#                                 NAME's builder root (its kept root with the build packages),
#                                 from a copy of the tree at this tree's path there; its build
#                                 folder comes back as build/release-ARCHITECTURE
#   roots.sh run COPY COMMAND...  runs COMMAND in the copy (see run_in), its exit status the
#                                 command's
#   roots.sh run-at ROOT NAME COMMAND...
#                                 runs COMMAND in the copy at ROOT of system NAME
#   roots.sh clean                removes this tree's copies (build/roots): files there belong
#                                 to the namespace's users, which this user's rm cannot remove
# A root of another architecture runs through Debian's qemu-user-static, whose handler must
# be registered with the kernel: ./test.sh all does that, as root (tools/common.sh).
set -euo pipefail

# The part of run_in inside the user and mount namespaces (roots.sh enter ROOT CACHE
# COMMAND...).
enter() {
    local root=$1 cache=$2 device
    shift 2
    mount -t tmpfs -o mode=0755,nosuid dev "$root/dev"
    for device in null zero full random urandom tty; do
        : >"$root/dev/$device"
        mount --bind "/dev/$device" "$root/dev/$device"
    done
    ln -s /proc/self/fd "$root/dev/fd"
    ln -s /proc/self/fd/0 "$root/dev/stdin"
    ln -s /proc/self/fd/1 "$root/dev/stdout"
    ln -s /proc/self/fd/2 "$root/dev/stderr"
    mkdir "$root/dev/pts" "$root/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
    ln -s pts/ptmx "$root/dev/ptmx"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
    mkdir -p "$root/tmp/.X11-unix"
    [ ! -d /tmp/.X11-unix ] || mount --rbind /tmp/.X11-unix "$root/tmp/.X11-unix"
    mkdir -p "$root/var/cache/rect-build"
    mount --bind "$cache" "$root/var/cache/rect-build"
    # The command is the first process of a new PID namespace, which it takes with it when it
    # ends; it is killed if this shell is, and this shell kills it on any signal it can catch.
    setpriv --pdeathsig KILL -- unshare --pid --fork --kill-child --mount-proc="$root/proc" -- \
        chroot "$root" env -u TMPDIR -u XDG_RUNTIME_DIR -u XDG_CACHE_HOME -u XDG_CONFIG_HOME \
        -u XDG_DATA_HOME HOME=/root USER=root LOGNAME=root "$@" &
    local command=$! status
    trap 'kill -KILL "$command" 2>/dev/null; exit 130' INT
    trap 'kill -KILL "$command" 2>/dev/null; exit 143' TERM
    trap 'kill -KILL "$command" 2>/dev/null; exit 129' HUP
    wait "$command" && status=0 || status=$?
    trap - INT TERM HUP
    # A command killed by a signal ends this shell the same way, so the caller sees the signal.
    if [ "$status" -gt 128 ] && [ "$status" -lt 160 ]; then
        kill -s "$((status - 128))" $$ 2>/dev/null || true
    fi
    exit "$status"
}

# Every command in a root starts through enter, which needs nothing below: it starts at once.
if [ "${1:-}" = enter ]; then
    shift
    enter "$@"
fi

here=${BASH_SOURCE[0]%/*}
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
here=$(cd "$here/.." && pwd)
table=$here/harness/systems.ini
. "$here/tools/common.sh"
# The table, read once: every command in a root reads it several times.
system_entries=$(table_entries "$table")
user_name=$(id -un)

roots=${RECT_ROOTS:-${XDG_CACHE_HOME:-$HOME/.cache}/interactive-rectangle/roots}
# Days a kept root is used before it is made again.
max_age_days=7
# What runs in a root, and mmdebstrap making one, yields the processor to this machine's own
# work: a root's work is the slower for it, never wrong, where a program here may be (wine
# kills a program whose exit takes more than half a second, as under a load of emulation).
niceness=10

field() {
    local name key value
    while IFS=$'\t' read -r name key value; do
        [ "$name" != "$1" ] || [ "$key" != "$2" ] || { echo "$value"; return 0; }
    done <<<"$system_entries"
}

system_names() {
    local name key value
    while IFS=$'\t' read -r name key value; do
        [ -n "$key" ] || echo "$name"
    done <<<"$system_entries"
}

# The system of a copy's name.
system_of() {
    local name=${1%.test}
    name=${name%.source}
    name=${name%.unit}
    [ -n "$(field "$name" release)" ] || { echo "roots.sh: no system called $name in $table" >&2; exit 2; }
    echo "$name"
}

copy_of() {
    system_of "$1" >/dev/null
    echo "$here/build/roots/$1"
}

# Each system that builds the .deb of its architecture: "ARCHITECTURE NAME".
builders() {
    local name
    for name in $(system_names); do
        [ "$(field "$name" builds)" != deb ] || echo "$(field "$name" architecture) $name"
    done
}

builder() {
    local name
    name=$(builders | awk -v architecture="$1" '$1 == architecture { print $2; exit }')
    [ -n "$name" ] || { echo "roots.sh: no system in $table builds the .deb for $1" >&2; exit 2; }
    echo "$name"
}

# Runs a command as the root of a user namespace of its own: this user's id is its root, and
# the user's first range of subordinate ids (/etc/subuid, /etc/subgid) its other users, as
# mmdebstrap maps them; so it owns the files of a root as made, and nothing of this machine's
# that this user does not.
as_namespace_root() {
    unshare "${user_namespace[@]}" -- "$@"
}

# This user's first range of subordinate ids in FILE, as unshare's --map-users takes it
# (outer,inner,count). Read here, as newuidmap reads it, and not left to unshare's --map-auto,
# which in util-linux 2.38 may give root another user's range (a name it cannot read as a
# number counts as uid 0) that newuidmap then refuses.
first_range() {
    local name first count
    [ -r "$1" ] || return 0
    while IFS=: read -r name first count; do
        if [ "$name" = "$user_name" ] || [ "$name" = "$EUID" ]; then
            [[ "$count" =~ ^[0-9]+$ ]] && [ "$count" -gt 0 ] && { echo "$first,1,$count"; return 0; }
        fi
    done <"$1"
}
user_namespace=(--user --map-root-user --map-users="$(first_range /etc/subuid)"
    --map-groups="$(first_range /etc/subgid)")

# Removes FOLDER, which the namespace's users may own, and never across into another file
# system mounted inside it.
remove() {
    [ -e "$1" ] || return 0
    as_namespace_root rm -rf --one-file-system -- "$1"
}

missing() {
    local command user
    for command in mmdebstrap unshare newuidmap newgidmap setpriv; do
        command -v "$command" >/dev/null ||
            { echo "$command is not installed (./test.sh all installs it)"; return; }
    done
    user=$user_name
    for file in /etc/subuid /etc/subgid; do
        [ -n "$(first_range "$file")" ] ||
            { echo "$user has no range of subordinate ids in $file (./test.sh all adds one)"; return; }
    done
    as_namespace_root true 2>/dev/null ||
        { echo "this machine lets $user make no user namespace with its subordinate ids"; return; }
    [ -n "${1:-}" ] || return 0
    emulation_missing "$(field "$(system_of "$1")" architecture)"
}

# Why this machine cannot run ARCHITECTURE's programs, if it cannot.
emulation_missing() {
    local architecture=$1 handler state
    [ "$architecture" = "$(dpkg --print-architecture)" ] && return 0
    handler=/proc/sys/fs/binfmt_misc/$(qemu_name "$architecture")
    state=
    { read -r state <"$handler"; } 2>/dev/null || true
    [ "$state" = enabled ] ||
        echo "qemu's handler for $architecture programs is not registered with the kernel (./test.sh all registers it)"
}

# The kept root of system NAME that holds PACKAGES besides apt, made where it is missing or a
# week old; prints its path. One process at a time makes a root: another that wants it
# meanwhile waits and then finds it made. Its kind's roots of other digests (other packages or
# apt sources) that are a week old go: whatever still wants one would make it again anyway, and
# those of younger ones may be a checkout's of another branch.
kept_root() {
    local name=$1 label=$2 release architecture digest kept
    shift 2
    release=$(field "$name" release)
    architecture=$(field "$name" architecture)
    digest=$({
        debian_sources deb "$release"
        echo "$*"
    } | sha256sum | cut -c1-12)
    kept=$roots/$release-$architecture-$label-$digest.tar
    mkdir -p "$roots"
    wait_on_signals
    (
        exec 9>"$kept.lock"
        flock 9
        if [ -z "$(find "$kept" -mtime -"$max_age_days" 2>/dev/null)" ]; then
            make_root "$name" "$kept" "$@" >&2
        fi
        local stale
        find "$roots" -maxdepth 1 -name "$release-$architecture-$label-*.tar" \
            ! -mtime -"$max_age_days" ! -path "$kept" | while read -r stale; do
            echo "roots.sh: removing $(basename "$stale"), a week old, of other packages or sources" >&2
            rm -f "$stale" "$stale.lock"
        done
    )
    echo "$kept"
}

# A signal ends this shell only once the makers it started have stopped and removed their
# work (bash runs a trap only when a command in the foreground ends, and wait waits for those
# in the background).
wait_on_signals() {
    trap 'wait; exit 130' INT
    trap 'wait; exit 143' TERM
    trap 'wait; exit 129' HUP
}

# Runs in a subshell of its own (kept_root): its traps and variables end with it.
make_root() {
    local name=$1 kept=$2 release architecture why
    shift 2
    release=$(field "$name" release)
    architecture=$(field "$name" architecture)
    why=$(missing "$name")
    [ -z "$why" ] || { echo "roots.sh: $why" >&2; exit 1; }
    # Left by a maker that was killed outright.
    for scratch in "$kept".making-*; do remove "$scratch"; done
    scratch=$(mktemp -d "$kept.making-XXXXXX")
    maker=
    # However this ends, mmdebstrap is stopped (it removes its own work) and the scratch
    # folder goes. mmdebstrap runs in the background so that a signal is handled at once, and
    # in a session of its own, since when it fails it hangs up on its whole process group,
    # which would otherwise be this shell and everything that started it; so a signal meant
    # for it is passed on to its group.
    trap 'trap - EXIT INT TERM HUP
        [ -z "$maker" ] || { kill -TERM -- "-$maker" 2>/dev/null; wait "$maker" 2>/dev/null || true; }
        remove "$scratch"' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 129' HUP
    debian_sources deb "$release" >"$scratch/sources"
    local include=()
    [ $# -eq 0 ] || include=(--include="$(
        IFS=,
        echo "$*"
    )")
    echo "roots.sh: making $(basename "$kept")"
    TMPDIR=$scratch setsid nice -n "$niceness" unshare "${user_namespace[@]}" -- \
        mmdebstrap --quiet --mode=unshare --variant=apt \
        --architectures="$architecture" "${include[@]}" "$release" "$scratch/root.tar" \
        "$scratch/sources" >"$scratch/mmdebstrap.log" 2>&1 &
    maker=$!
    wait "$maker" || {
        maker=
        cat "$scratch/mmdebstrap.log" >&2
        exit 1
    }
    maker=
    mv "$scratch/root.tar" "$kept"
}

# Unpacks KEPT into FOLDER afresh, with what this machine gives every root it runs: its name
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
    as_namespace_root sh -c '
        rm -f "$1/etc/resolv.conf" "$1/usr/sbin/policy-rc.d" "$1/etc/dpkg/dpkg.cfg.d/unsafe-io"
        cp /etc/resolv.conf "$1/etc/resolv.conf"
        printf "#!/bin/sh\n# No service starts in a root made for tests.\nexit 101\n" >"$1/usr/sbin/policy-rc.d"
        chmod 755 "$1/usr/sbin/policy-rc.d"
        echo force-unsafe-io >"$1/etc/dpkg/dpkg.cfg.d/unsafe-io"' unpack "$folder"
    echo "$kept" >"$folder/.made-from"
}

fresh() {
    local kept
    case $1 in
        *.test) kept=$(tester_kept_root "$(system_of "$1")") ;;
        *.unit) kept=$(unit_kept_root "$(system_of "$1")") ;;
        *) kept=$(kept_root "$(system_of "$1")" base) ;;
    esac
    unpack "$kept" "$(copy_of "$1")"
}

# Every package ./test.sh installs on system NAME's architecture (which decides the desktops').
test_packages_of() {
    PACKAGES_ARCHITECTURE=$(field "$1" architecture) bash -c \
        '. "$1/tools/common.sh" && echo $(test_packages) ${NodePackages[*]}' packages "$here"
}

# The tester root of system NAME: its root with every package of ./test.sh, and the build
# cache's (see build_cache).
tester_kept_root() {
    # shellcheck disable=SC2046 # one word a package
    kept_root "$1" test $(test_packages_of "$1") "${BuildCachePackages[@]}"
}

# The unit root of system NAME: its root with the harness's packages, which build and run the
# unit and property tests, and the build cache's. Under emulation their install takes minutes
# of a run; mmdebstrap proves it as it makes the root, once a machine.
unit_kept_root() {
    kept_root "$1" unit "${HarnessPackages[@]}" "${BuildCachePackages[@]}"
}

# The builder root of system NAME: its root with the packages that build the .deb.
builder_kept_root() {
    kept_root "$1" build "${DebBuildPackages[@]}"
}

# The builders' roots first, which ./package.sh waits for, then the base roots; beside them
# the tester and unit roots, with which the longest chains of tests begin.
make_all() {
    local name testers
    (
        for name in $(system_names); do
            [[ " $(field "$name" proves) " != *" test "* ]] || tester_kept_root "$name" >/dev/null
            [[ " $(field "$name" proves) " != *" unit "* ]] || unit_kept_root "$name" >/dev/null
        done
    ) &
    testers=$!
    wait_on_signals
    for name in $(builders | cut -d' ' -f2); do
        builder_kept_root "$name" >/dev/null
    done
    for name in $(system_names); do
        kept_root "$name" base >/dev/null
    done
    wait "$testers"
}

put_source() {
    local copy
    copy=$(copy_of "$1")
    remove "$copy/src"
    mkdir -p "$copy/src"
    tar -C "$here" --exclude=./build --exclude=./.git -c . | tar -C "$copy/src" -x
    ensure_npm_packages "$copy/src/web"
    ensure_npm_packages "$copy/src/harness/live_page"
}

# The compilers' work kept for system NAME's release and architecture beside its kept roots
# (ccache's objects, emscripten's system libraries), which every copy of them finds at
# /var/cache/rect-build: the tests' builds there (tests/systems/step.sh) compile only what
# changed since the last run. Never the downloads': building them again proves them
# reproducible.
build_cache() {
    echo "$roots/$(field "$1" release)-$(field "$1" architecture)-cache"
}

# Runs COMMAND in the root at FOLDER of system NAME, as autopkgtest's and sbuild's unshare
# back ends run theirs: as the root of a user namespace of its own (as_namespace_root), in a
# mount namespace and a PID namespace of its own, with a /proc of that PID namespace, no /sys,
# only the device nodes a program needs, this machine's X sockets and the system's build
# cache bound in. Nothing it
# starts outlives it: when it ends, or this is killed or interrupted, the PID namespace goes
# with everything in it; the mounts go with the mount namespace. Its environment is this
# one's, but for what belongs to this machine's user.
run_in() {
    local name=$1 root=$2 why cache
    shift 2
    [ -f "$root/.made-from" ] || { echo "roots.sh: no root at $root (roots.sh fresh $name)" >&2; exit 2; }
    why=$(missing "$name")
    [ -z "$why" ] || { echo "roots.sh: $why" >&2; exit 1; }
    cache=$(build_cache "$name")
    mkdir -p "$cache"
    exec nice -n "$niceness" unshare "${user_namespace[@]}" --mount --propagation private -- \
        bash "$here/tools/roots.sh" enter "$root" "$cache" "$@"
}

# The .deb of this tree, built in a fresh copy of the builder root of system NAME, natively for
# its architecture, from a copy of the tree at the tree's own path there: the build is as
# reproducible across folders there as here. The copy goes afterwards, however this ends.
package_in_builder() {
    local name=$1 architecture kept
    architecture=$(field "$name" architecture)
    kept=$(builder_kept_root "$name")
    builder_copy=$(copy_of "$name").builder
    trap 'remove "$builder_copy"' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    unpack "$kept" "$builder_copy"
    mkdir -p "$builder_copy$here"
    tar -C "$here" --exclude=./build --exclude=./.git --exclude=node_modules -c . |
        tar -C "$builder_copy$here" -x
    (run_in "$name" "$builder_copy" bash -c 'cd "$1" && ./package.sh deb >/dev/null' package "$here")
    rm -rf "$here/build/release-$architecture"
    mkdir -p "$here/build"
    cp -a "$builder_copy$here/build/release" "$here/build/release-$architecture"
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
    package) package_in_builder "${2:?the system}" ;;
    clean) remove "$here/build/roots" ;;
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
        echo "usage: $0 missing [COPY] | make NAME | make-all | fresh COPY | path COPY | field NAME KEY | test-packages NAME | builder ARCHITECTURE | builders | source COPY | package NAME | run COPY COMMAND... | run-at ROOT NAME COMMAND... | clean" >&2
        exit 2
        ;;
esac
