# shellcheck shell=bash
# Here, roots and niceness are tools/roots.sh's, the package lists tools/common.sh's:
# shellcheck disable=SC2154
# Sourced by tools/roots.sh: the clean roots kept once per machine, as tarballs in $roots,
# each named by what made it: the release, the architecture, its kind and a digest of its
# packages and of this machine's apt sources. The kinds: base; test, with every package
# ./test.sh installs; unit, with the harness's; sbuild, Debian's buildd variant with the
# package's build packages, which sbuild builds the package in; testbed, with apt's package
# lists, which autopkgtest's testbeds are made from; testbed-e2e, the same with what the
# package's end-to-end test depends on. A kept root a week old is made again, so that it never
# falls far behind its release's archive.
#   kept_root NAME KIND [PACKAGE...]   prints the path of system NAME's kept root of KIND that
#                                      holds PACKAGE... besides its variant's own, made first
#                                      where it is missing or a week old
#   kept_root_of COPY                  prints the path of the kept root a copy is made from
#   test_packages_of NAME              prints every package ./test.sh installs, for the
#                                      system's architecture (which decides the desktops')
#   sbuild_tarball NAME                prints the path of system NAME's sbuild root
#   testbed_tarball NAME [e2e]         prints the path of system NAME's testbed root (with the
#                                      end-to-end test's packages)
#   make_all                           makes every kept root the systems' tests and the
#                                      packages' builds start from

# Days a kept root is used before it is made again.
max_age_days=7

# One process at a time makes a root: another that wants it meanwhile waits and then finds it
# made. Its kind's roots of other digests (other packages or apt sources) that are a week old
# go: whatever still wants one would make it again anyway, and those of younger ones may be a
# checkout's of another branch.
kept_root() {
    local name=$1 kind=$2 release architecture digest kept
    shift 2
    release=$(field "$name" release)
    architecture=$(field "$name" architecture)
    digest=$({
        debian_sources deb "$release"
        echo "$*"
    } | sha256sum | cut -c1-12)
    kept=$roots/$release-$architecture-$kind-$digest.tar
    mkdir -p "$roots"
    # The makers started in the background stop and remove their work before this ends.
    on_signals wait
    (
        exec 9>"$kept.lock"
        flock 9
        if [ -z "$(find "$kept" -mtime -"$max_age_days" 2>/dev/null)" ]; then
            make_root "$name" "$kind" "$kept" "$@" >&2
        fi
        local stale
        find "$roots" -maxdepth 1 -name "$release-$architecture-$kind-*.tar" \
            ! -mtime -"$max_age_days" ! -path "$kept" | while read -r stale; do
            echo "roots.sh: removing $(basename "$stale"), a week old, of other packages or sources" >&2
            rm -f "$stale" "$stale.lock"
        done
    )
    echo "$kept"
}

# In a subshell, so that its traps and variables end with it.
make_root() (
    name=$1 kind=$2 kept=$3
    shift 3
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
    on_signals :
    debian_sources deb "$release" >"$scratch/sources"
    include=()
    [ $# -eq 0 ] || include=(--include="$(
        IFS=,
        echo "$*"
    )")
    # sbuild wants build-essential; autopkgtest's testbeds apt's package lists, which
    # mmdebstrap otherwise leaves out.
    case $kind in
        sbuild) variant=(--variant=buildd) ;;
        testbed*) variant=(--variant=apt --skip=cleanup/apt/lists) ;;
        *) variant=(--variant=apt) ;;
    esac
    echo "roots.sh: making $(basename "$kept")"
    mapfile -t options < <(namespace_options)
    cpu=$(qemu_cpu "$architecture")
    [ -z "$cpu" ] || export QEMU_CPU=$cpu
    TMPDIR=$scratch setsid nice -n "$niceness" unshare "${options[@]}" -- \
        mmdebstrap --quiet --mode=unshare "${variant[@]}" \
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
)

kept_root_of() {
    local name
    name=$(system_of "$1")
    case $1 in
        *.test) tester_kept_root "$name" ;;
        *.unit) unit_kept_root "$name" ;;
        *.run | *.rebuild) kept_root "$name" base ;;
        # Where the package's end-to-end suite runs from here, the plain testbed root: its
        # package lists let apt fetch what the package depends on.
        *) if e2e_from_here "$name"; then testbed_tarball "$name"; else kept_root "$name" base; fi ;;
    esac
}

test_packages_of() {
    PACKAGES_ARCHITECTURE=$(field "$1" architecture) PACKAGES_RELEASE=$(field "$1" release) bash -c \
        '. "$1/tools/common.sh" && test_packages' packages "$here"
}

# The tester root of system NAME: its root with every package of ./test.sh.
tester_kept_root() {
    local packages
    mapfile -t packages < <(test_packages_of "$1")
    kept_root "$1" test "${packages[@]}"
}

# The unit root of system NAME: its root with the harness's packages, which build and run the
# unit and property tests, and the build cache's. Under emulation their install takes minutes
# of a run; mmdebstrap proves it as it makes the root, once a machine.
unit_kept_root() {
    kept_root "$1" unit "${HarnessPackages[@]}" "${BuildCachePackages[@]}"
}

sbuild_tarball() {
    kept_root "$1" sbuild "${DebBuildPackages[@]}"
}

# A testbed's packages are its test's to install (autopkgtest installs each test's Depends), so
# the package's dependencies' test has the plain one; the end-to-end test's are there before,
# with all that @builddeps@ names (build-essential and debhelper among them), which the test
# would otherwise install at every run. Both have what autopkgtest installs in
# every testbed: apt-utils, and dpkg-dev, with which it unpacks the source there (none of
# these brings a library the program uses).
testbed_tarball() {
    local packages
    if [ "${2:-}" = e2e ]; then
        mapfile -t packages < <(control_packages "$here/debian/tests/control" Depends e2e |
            grep -vx interactive-rectangle)
        kept_root "$1" testbed-e2e apt-utils build-essential "${DebBuildPackages[@]}" "${packages[@]}"
    else
        kept_root "$1" testbed apt-utils dpkg-dev
    fi
}

# The sbuild roots first, which ./package.sh waits for, then the testbeds and the base roots;
# beside them the tester and unit roots, with which the longest chains of tests begin.
make_all() {
    local name testers
    (
        for name in $(system_names); do
            if has_proof "$name" test; then tester_kept_root "$name" >/dev/null; fi
            if has_proof "$name" unit; then unit_kept_root "$name" >/dev/null; fi
        done
    ) &
    testers=$!
    on_signals wait
    for name in $(builders | cut -d' ' -f2); do
        sbuild_tarball "$name" >/dev/null
    done
    for name in $(system_names); do
        if has_proof "$name" deb; then
            testbed_tarball "$name" >/dev/null
            e2e_from_here "$name" || testbed_tarball "$name" e2e >/dev/null
        fi
        # The base root of the copies that start from it (kept_root_of).
        if { uses_copies "$name" && ! e2e_from_here "$name"; } || has_proof "$name" run ||
            has_proof "$name" rebuild; then
            kept_root "$name" base >/dev/null
        fi
    done
    wait "$testers"
}
