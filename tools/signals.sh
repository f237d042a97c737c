# shellcheck shell=bash
# Sourced: a script that a signal interrupts ends as a shell ends on it, once it has done what
# it must first.
#   on_signals COMMAND   on INT, TERM and HUP: runs COMMAND, then exits with 128 and the
#                        signal's number (its EXIT trap, if any, runs then)

on_signals() {
    local signal
    for signal in INT TERM HUP; do
        # shellcheck disable=SC2064 # the signal's status is fixed now, COMMAND runs when it comes
        trap "$1; exit $((128 + $(kill -l "$signal")))" "$signal"
    done
}
