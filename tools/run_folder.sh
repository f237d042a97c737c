# shellcheck shell=bash
# Sourced by test.sh: the run's folder, which every temporary file of the run (the tests'
# among them) goes to through TMPDIR, and the end of the run, however it ends (a failure,
# Ctrl-C, a kill): the background job in roots_job, if any, is stopped (it removes its own
# work), what is left running with the run folder in its environment is ended, and the folder
# goes.
#   start_run_folder   makes the folder, exports TMPDIR and sets the traps

roots_job=
finish() {
    trap - EXIT INT TERM HUP
    if [ -n "$roots_job" ]; then
        kill -TERM -- "-$roots_job" 2>/dev/null || true
        wait "$roots_job" 2>/dev/null || true
    fi
    # What a test started and its cleanup never stopped (an interrupted run skips the fixture
    # that ends the wine tests' persistent wineserver) carries the run folder in its
    # environment. Until none is left: wine starts a service again as its others end.
    # (The grep and cut that look carry it too, and are gone once they have answered.)
    local found pid
    local -a left
    for _ in 1 2 3 4 5; do
        found=$(grep -lszxF "TMPDIR=$run_folder" /proc/[0-9]*/environ | cut -d/ -f3 || true)
        left=()
        for pid in $found; do
            [ "$pid" = $$ ] || [ ! -e "/proc/$pid" ] || left+=("$pid")
        done
        [ ${#left[@]} -gt 0 ] || break
        kill -TERM "${left[@]}" 2>/dev/null || true
        sleep 1
        kill -KILL "${left[@]}" 2>/dev/null || true
    done
    rm -rf "$run_folder"
}

start_run_folder() {
    run_folder=$(mktemp -d)
    trap finish EXIT
    on_signals :
    export TMPDIR=$run_folder
}
