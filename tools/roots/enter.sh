#!/usr/bin/env bash
# The part of entering a system's root that runs inside its user and mount namespaces (see
# run_in in tools/roots/copies.sh): the root's /dev, this machine's X sockets and the build
# cache bound in, then COMMAND in a PID namespace of its own.
#   enter.sh ROOT CACHE COMMAND...
# It needs nothing else of the tools, so that every command in a root starts at once.
set -euo pipefail
root=$1 cache=$2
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
# The command takes its PID namespace with it when it ends; it is killed if this shell is, and
# this shell kills it, and waits for it, on any signal it can catch. The namespace's first
# process is a shell of this machine's that waits for the command and ends with its status
# (128 and the signal's number for a signal): the first process ignores the signals it sends
# itself, and qemu-user ends an emulated program that a signal kills by sending that signal to
# itself, so as the first process a crashing program would hang. The shell's own report of
# a signal goes nowhere: the command's standard error is the test's.
setpriv --pdeathsig KILL -- unshare --pid --fork --kill-child --mount-proc="$root/proc" -- \
    bash -c 'exec 3>&2 2>/dev/null; "$@" 2>&3 3>&- & wait "$!"' namespace-init \
    chroot "$root" env -u TMPDIR -u XDG_RUNTIME_DIR -u XDG_CACHE_HOME -u XDG_CONFIG_HOME \
    -u XDG_DATA_HOME HOME=/root USER=root LOGNAME=root "$@" &
command=$!
# shellcheck source=tools/signals.sh
. "${BASH_SOURCE[0]%/*}/../signals.sh"
# shellcheck disable=SC2016 # expanded when the signal comes
on_signals 'kill -KILL "$command" 2>/dev/null; wait "$command"'
wait "$command" && status=0 || status=$?
trap - INT TERM HUP
# A command killed by a signal ends this shell the same way, so the caller sees the signal.
if [ "$status" -gt 128 ] && [ "$status" -lt 160 ]; then
    kill -s "$((status - 128))" $$ 2>/dev/null || true
fi
exit "$status"
