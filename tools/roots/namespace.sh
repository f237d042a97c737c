# shellcheck shell=bash
# shellcheck disable=SC2154 # user_name is tools/common.sh's
# Sourced by tools/roots.sh: the user namespaces the roots are made and entered in, as
# Debian's own build tools (sbuild's and autopkgtest's unshare back ends) make theirs: this
# user's id is their root, and the user's first range of subordinate ids (/etc/subuid,
# /etc/subgid) their other users, as mmdebstrap maps them. So a namespace's root owns the
# files of a root as made, and nothing of this machine's that this user does not; no root
# rights are used, not even when this runs as root.
#   namespace_options        prints unshare's options for such a namespace, one a line
#   as_namespace_root COMMAND...
#                            runs COMMAND as the root of a namespace of its own
#   remove FOLDER            removes FOLDER, which the namespace's users may own, and never
#                            across into another file system mounted inside it
#   roots_missing            why no root can be made or entered here; nothing when one can

# The ranges are read here, as newuidmap reads them, and not left to unshare's --map-auto,
# which in util-linux 2.38 may give root another user's range (a name it cannot read as a
# number counts as uid 0) that newuidmap then refuses.
namespace_options() {
    printf '%s\n' --user --map-root-user "--map-users=$(subordinate_map /etc/subuid)" \
        "--map-groups=$(subordinate_map /etc/subgid)"
}

as_namespace_root() {
    local options
    mapfile -t options < <(namespace_options)
    unshare "${options[@]}" -- "$@"
}

remove() {
    [ -e "$1" ] || return 0
    as_namespace_root rm -rf --one-file-system -- "$1"
}

roots_missing() {
    local command file
    for command in mmdebstrap unshare newuidmap newgidmap setpriv sbuild autopkgtest; do
        command -v "$command" >/dev/null ||
            { echo "$command is not installed (./test.sh all installs it)"; return; }
    done
    for file in /etc/subuid /etc/subgid; do
        [ -n "$(subordinate_map "$file")" ] ||
            { echo "$user_name has no range of subordinate ids in $file (./test.sh all adds one)"; return; }
    done
    as_namespace_root true 2>/dev/null ||
        echo "this machine lets $user_name make no user namespace with its subordinate ids"
}
