#!/usr/bin/env bash
# The project's proof, in two commands:
#   ./test.sh       everything this machine proves by itself: the unit and property tests, and
#                   again under AddressSanitizer and UndefinedBehaviorSanitizer, a bounded
#                   libFuzzer run, the end-to-end suite on every desktop of
#                   harness/live_program/desktops.ini, the Windows program under wine, the web
#                   page in Chromium, Firefox and WebKit, storm, memcheck, this machine's
#                   downloads (./package.sh here: the source package and its .deb among them)
#                   and their reproducibility, the package checks, and lint
#   ./test.sh all   that, and every system of harness/systems.ini in Debian roots of its own
#                   (the package's tests by autopkgtest in its testbeds among them), with every
#                   architecture's .deb built by sbuild (./package.sh all)
# Each installs what it needs first (through sudo when this is not root; without sudo it names
# what is missing and stops before building), then builds and runs the tests side by side in
# ctest's lanes. A failing step or test does not stop the others: each failing test's output
# is shown, its evidence kept in build/test/test-output, and every failure listed at the end.
# It ends by printing the time it took, the failures, then ctest's summary.
# docs/testing.md maps the tests and the faster ways to run some of them.
# shellcheck disable=SC2317 # each before_STEP runs by its name
set -euo pipefail
cd "$(dirname "$0")"
# shellcheck source=tools/common.sh
. tools/common.sh
# shellcheck source=tools/failures.sh
. tools/failures.sh
case "${1:-}" in
    "") all= ;;
    all) all=yes ;;
    *)
        echo "usage: $0 [all]" >&2
        exit 2
        ;;
esac
started=$(date +%s)

# A disk that fills midway fails whichever test writes next, far from the cause: the room a run
# takes at most in the clone (the README's table: its builds, and the systems' copies of their
# roots), and the roots themselves where none is kept yet, is asked for first.
free_gib() { echo $(($(df --output=avail -BM "$1" | tail -n 1 | tr -dc 0-9) / 1024)); }
mount_of() { df --output=target "$1" | tail -n 1; }
need=2
if [ -n "$all" ]; then
    need=24
    roots_folder=${RECT_ROOTS:-${XDG_CACHE_HOME:-$HOME/.cache}/interactive-rectangle/roots}
    mkdir -p "$roots_folder"
    if ! compgen -G "$roots_folder/*.tar" >/dev/null; then
        if [ "$(mount_of .)" = "$(mount_of "$roots_folder")" ]; then
            need=$((need + 18))
        elif [ "$(free_gib "$roots_folder")" -lt 18 ]; then
            echo "./test.sh all: needs about 18 GiB free in $roots_folder for the roots, which has $(free_gib "$roots_folder") GiB" >&2
            exit 1
        fi
    fi
fi
[ "$(free_gib .)" -ge "$need" ] ||
    { echo "./test.sh${all:+ all}: needs about $need GiB free in $PWD, which has $(free_gib .) GiB" >&2; exit 1; }

# However the run ends, it leaves nothing behind (tools/run_folder.sh).
# shellcheck source=tools/run_folder.sh
. tools/run_folder.sh
start_run_folder

# Every package of test_packages (tools/packages.sh) in one install; then the page driver's own
# npm packages; and for the systems, what their roots need of the machine itself.
ensure_test_packages
ensure_web_tests
[ -z "$all" ] || ensure_roots_setup

# The lanes share the cores, with emulated systems among them in a full run: every deadline of
# the harness is three times a quiet machine's (a wait still ends when its event comes).
export RECT_TIME_FACTOR=${RECT_TIME_FACTOR:-3}

# The systems' roots are kept once per machine; those missing or a week old are made in the
# background while this machine builds (their tests wait for them). Each architecture's .deb
# waits for its sbuild root.
# Where a root cannot be made or entered here, the run builds this machine's downloads alone,
# and the tests that need the others report skipped with the reason.
downloads=here
if [ -n "$all" ] && [ -z "$(bash tools/roots.sh missing)" ]; then
    # A process group of its own, so that however this ends, the whole job is stopped, a
    # root being made in it included.
    setsid bash tools/roots.sh make-all >"$run_folder/roots.log" 2>&1 &
    roots_job=$!
    downloads=all
    for architecture in $(bash tools/roots.sh builders); do
        why=$(bash tools/roots.sh missing "$(bash tools/roots.sh builder "$architecture")")
        [ -z "$why" ] || { echo "No $architecture package: $why" >&2 && downloads=here; }
    done
fi

# This machine's builds side by side, since each leaves a core idle at its configure and link
# steps: the test preset; the sanitizers' build and their run of the unit and property tests;
# the fuzzer's build and its bounded run; and every download (the Windows program and the
# web page among them: without them their tests would report skipped). Each one's output is
# shown once all have ended, in this order.
# The three test builds keep their compilers' work from run to run: the test preset's shared
# by every clone on the machine, as the systems' test builds do (tests/systems/step.sh); the
# sanitizers' and the fuzzer's kept to this clone, so that their stack traces name its files.
build_cache=${XDG_CACHE_HOME:-$HOME/.cache}/interactive-rectangle/ccache
before=(test asan fuzz package)
before_test() { with_build_cache "$build_cache" build_preset test; }
before_asan() {
    with_clone_build_cache "$build_cache" build_preset asan &&
        ctest --preset asan --no-label-summary --output-on-failure
}
before_fuzz() {
    with_clone_build_cache "$build_cache" build_preset fuzz &&
        ctest --preset fuzz --no-label-summary --output-on-failure
}
before_package() { ./package.sh "$downloads" >/dev/null; }
declare -A before_job
for step in "${before[@]}"; do
    "before_$step" >"$run_folder/$step.log" 2>&1 &
    before_job[$step]=$!
done
# A step that fails is listed at the end; only the test build's failure leaves ctest nothing to
# run.
declare -A step_names=([test]="the test build" [asan]="the sanitizers' build and tests"
    [fuzz]="the fuzzer's build and run" [package]="./package.sh $downloads")
failed=()
built=yes
for step in "${before[@]}"; do
    if ! wait "${before_job[$step]}"; then
        failed+=("${step_names[$step]} (its output is above)")
        while read -r name; do failed+=("  $name"); done < <(failed_tests "$run_folder/$step.log")
        [ "$step" != test ] || built=
    fi
    cat "$run_folder/$step.log"
done

# The test preset's four lanes; with the systems, six, as their chains hold a lane each.
selection=(--label-exclude systems)
[ -z "$all" ] || selection=(--parallel 6)
log=$run_folder/ctest.log
status=0
if [ -n "$built" ]; then
    set +e
    ctest --preset test --no-label-summary --output-on-failure "${selection[@]}" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    set -e
fi
elapsed=$(($(date +%s) - started))
echo "./test.sh ${all:+all }took $((elapsed / 60)) min $((elapsed % 60)) s"
[ -n "$built" ] || failed+=("ctest's tests: none ran, as the test build failed")
if [ "$status" -ne 0 ]; then
    failed+=("ctest's tests")
    while read -r name; do failed+=("  $name"); done < <(failed_tests "$log")
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed:"
    printf '  %s\n' "${failed[@]}"
fi
# ctest prints its total time after the summary; repeat the summary so it closes the output.
grep -E '^[0-9]+% tests passed' "$log" 2>/dev/null | tail -n 1 || true
[ ${#failed[@]} -eq 0 ]
