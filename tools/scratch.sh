# shellcheck shell=bash
# Sourced: scratch folders that go when the script exits, however it exits, and what must run
# before they go. The script's EXIT trap is this file's.
#   new_scratch          makes a new empty folder and puts its path in $scratch
#   at_exit FUNCTION     calls FUNCTION on exit, the last given first, before the folders go

scratch_folders=()
exit_functions=()

leave_scratch() {
    local index
    for ((index = ${#exit_functions[@]} - 1; index >= 0; index--)); do
        "${exit_functions[index]}" || true
    done
    [ ${#scratch_folders[@]} -eq 0 ] || rm -rf "${scratch_folders[@]}"
}
trap leave_scratch EXIT

new_scratch() {
    scratch=$(mktemp -d) || return 1
    scratch_folders+=("$scratch")
}

at_exit() {
    exit_functions+=("$1")
}
