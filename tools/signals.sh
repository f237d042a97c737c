# shellcheck shell=bash
# Sourced: a script that a signal interrupts ends as a shell ends on it, once it has done what
# it must first.
#   on_signals COMMAND   on INT, TERM and HUP: runs COMMAND, then exits with 128 and the
#                        signal's number (its EXIT trap, if any, runs then)

on_signals() {
    # shellcheck disable=SC2064 # the status is fixed now, COMMAND runs when the signal comes
    trap "$1; exit 130" INT
    # shellcheck disable=SC2064
    trap "$1; exit 143" TERM
    # shellcheck disable=SC2064
    trap "$1; exit 129" HUP
}
