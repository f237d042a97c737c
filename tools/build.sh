# shellcheck shell=bash
# Sourced by tools/common.sh: building a preset as the scripts do.
#   build_preset PRESET [TARGET...]    configures and builds the preset (only the targets
#                                      named, if any), showing the output only if a step fails
#   with_build_cache FOLDER COMMAND... runs COMMAND with the compilers' work kept in the
#                                      ccache FOLDER from run to run, shared by every clone
#   with_clone_build_cache FOLDER COMMAND...
#                                      the same, kept to this clone: its debug information
#                                      names this clone's files, as a stack trace must
#   quietly COMMAND...                 runs COMMAND with its output held back, shown only if
#                                      it fails

build_preset() {
    local preset=$1
    shift
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    quietly cmake --preset "$preset"
    quietly cmake --build --preset "$preset" "${targets[@]}" --parallel "$(nproc)"
}

# ccache hands out an object only for the same compiler, flags and preprocessed source; the
# paths under the current folder are taken as relative, so that every clone shares the work.
# Never for the downloads: building them again proves them reproducible.
with_build_cache() {
    CCACHE_NOHASHDIR=1 with_clone_build_cache "$@"
}

# An object compiled in another folder names that folder in its debug information (the
# compiler's working folder), unless ccache hashes the folder too.
with_clone_build_cache() {
    local folder=$1
    shift
    CCACHE_DIR=$folder CCACHE_MAXSIZE=2G CCACHE_BASEDIR=$PWD \
        CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
}

quietly() {
    local log status=0
    log=$(mktemp)
    "$@" >"$log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || cat "$log" >&2
    rm -f "$log"
    return "$status"
}
