# shellcheck shell=bash
# shellcheck disable=SC2154 # tools_folder, machine_architecture and user_name are tools/common.sh's
# Sourced by tools/common.sh and tools/roots.sh: what the systems' roots need of this machine
# itself, beside their packages.
#   subordinate_map FILE     this user's first range of subordinate ids in FILE (/etc/subuid,
#                            /etc/subgid: entries keyed by user name or uid), as unshare's
#                            --map-users takes it (outer,1,count); nothing where it has none
#   qemu_name ARCHITECTURE   the name of qemu's binfmt_misc handler for dpkg's ARCHITECTURE
#   qemu_cpu ARCHITECTURE    the processor qemu emulates for ARCHITECTURE's programs (QEMU_CPU),
#                            where another than qemu's default runs them faster; nothing else
#   emulation_missing ARCHITECTURE
#                            why this machine cannot run ARCHITECTURE's programs; nothing
#                            where it can (its own, one its processor runs itself where
#                            architectures.ini names no qemu, or qemu's handler enabled)
#   ensure_roots_setup       for ./test.sh all and ./package.sh ARCHITECTURE: a range of
#                            subordinate ids for this user (adduser gives every ordinary
#                            user one; root has none until given one), and qemu's handler
#                            registered with the kernel for each other architecture of
#                            harness/systems.ini (on a booted Debian systemd-binfmt does it
#                            when qemu-user-static is installed). Each is done, as root, only
#                            where it is missing; where it cannot be, this says so and goes
#                            on, and the roots' tests report skipped, saying what is missing.

subordinate_map() {
    local name first count
    [ -r "$1" ] || return 0
    while IFS=: read -r name first count; do
        if [ "$name" = "$user_name" ] || [ "$name" = "$EUID" ]; then
            [[ "$count" =~ ^[0-9]+$ ]] && [ "$count" -gt 0 ] && { echo "$first,1,$count"; return 0; }
        fi
    done <"$1"
}

# Each architecture's qemu-user program and CPU, from harness/architectures.ini.
qemu_name() {
    table_field "$tools_folder/../harness/architectures.ini" "$1" qemu
}

qemu_cpu() {
    table_field "$tools_folder/../harness/architectures.ini" "$1" qemu-cpu
}

emulation_missing() {
    local architecture=$1 state=
    [ "$architecture" = "$machine_architecture" ] && return 0
    if [ -z "$(qemu_name "$architecture")" ]; then
        arch-test "$architecture" >/dev/null 2>&1 ||
            echo "this machine does not run $architecture programs itself (arch-test $architecture), and harness/architectures.ini names no qemu for them"
        return 0
    fi
    { read -r state <"/proc/sys/fs/binfmt_misc/$(qemu_name "$architecture")"; } 2>/dev/null || true
    [ "$state" = enabled ] ||
        echo "qemu's handler for $architecture programs is not registered with the kernel (./test.sh all registers it)"
}

ensure_roots_setup() {
    local architecture
    ensure_subordinate_ids || echo "The systems' roots cannot be made here: no subordinate ids for $user_name" >&2
    for architecture in $(table_entries "$tools_folder/../harness/systems.ini" |
        awk -F '\t' -v here="$machine_architecture" '$2 == "architecture" && $3 != here { print $3 }' |
        sort -u); do
        ensure_emulation "$architecture" ||
            echo "The $architecture systems cannot run here: qemu's handler is not registered" >&2
    done
}

# A block of 65536 subordinate user and group ids, where this user has none in either file:
# the first above every block given so far, as adduser picks them.
ensure_subordinate_ids() {
    local start
    [ -n "$(subordinate_map /etc/subuid)" ] && [ -n "$(subordinate_map /etc/subgid)" ] && return 0
    start=$(cat /etc/subuid /etc/subgid 2>/dev/null |
        awk -F: 'BEGIN { free = 100000 } $2 + $3 > free { free = $2 + $3 } END { print free }')
    echo "Adding subordinate ids $start-$((start + 65535)) for $user_name (/etc/subuid, /etc/subgid)" >&2
    as_root usermod --add-subuids "$start-$((start + 65535))" \
        --add-subgids "$start-$((start + 65535))" "$user_name"
}

# binfmt_misc mounted, and the handler that qemu-user-static describes in binfmt.d
# registered and enabled.
ensure_emulation() {
    local qemu conf handler
    qemu=$(qemu_name "$1")
    # Its programs run without qemu (emulation_missing says whether they can).
    [ -n "$qemu" ] || return 0
    conf=/usr/lib/binfmt.d/$qemu.conf
    handler=/proc/sys/fs/binfmt_misc/$qemu
    grep -qx enabled "$handler" 2>/dev/null && return 0
    [ -f "$conf" ] || return 1
    echo "Registering qemu's handler for $1 programs with the kernel ($handler)" >&2
    # shellcheck disable=SC2016 # expanded by the shell run as root, from its own arguments
    as_root sh -c '
        [ -e /proc/sys/fs/binfmt_misc/register ] ||
            mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
        [ -e "$2" ] || grep -v "^#" "$1" >/proc/sys/fs/binfmt_misc/register
        echo 1 >"$2"' ensure_emulation "$conf" "$handler"
}
