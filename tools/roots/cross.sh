# shellcheck shell=bash
# shellcheck disable=SC2154 # here and the roots' functions are tools/roots.sh's
# Sourced by tools/roots.sh: an architecture's .deb cross-built from a source package, as a
# board's developer builds it on a PC: dpkg-buildpackage -a in a fresh copy of the sbuild root
# of this machine's architecture and the release that builds that architecture's .deb, apt
# taking the build's packages of that architecture beside the cross-compilers (multiarch).
#   cross_build ARCHITECTURE DSC FOLDER
#                          leaves the .debs and the build's log (build.log) in FOLDER
#
# Multiarch wants a library at one version on both architectures. A suite that carries no
# packages of the architecture (Debian 12's security archive has no armel) is left out for
# both, and what the root had from it goes back to the other suites' versions, which the
# architecture's native build has.
cross_build() (
    local architecture=$1 dsc=$2 folder=$3 name root status=0
    name=$(cross_builder "$architecture")
    root=$folder/root
    trap 'remove "$root"' EXIT
    unpack "$(sbuild_tarball "$name")" "$root"
    mkdir -p "$root/build"
    cp "$dsc" "$(dirname "$dsc")/$(sed -n 's/^ [0-9a-f]\{32\} [0-9]* //p' "$dsc")" "$root/build/"
    # shellcheck disable=SC2016 # expanded by the root's shell, from its arguments
    (run_in "$name" "$root" bash -c '
        set -euo pipefail
        host=$1 dsc=$2 pins=/etc/apt/preferences.d/cross-build
        dpkg --add-architecture "$host"
        apt-get update -qq
        for release in /var/lib/apt/lists/*Release; do
            codename=$(sed -n "s/^Codename: //p" "$release")
            priority=-1
            if sed -n "s/^Architectures: //p" "$release" | grep -qw -- "$host"; then priority=1001; fi
            printf "Package: *\nPin: release n=%s\nPin-Priority: %s\n\n" "$codename" "$priority" >>"$pins"
        done
        apt-get -y -qq --allow-downgrades dist-upgrade
        cd /build
        dpkg-source --no-check -x "$dsc" source
        apt-get -y -qq install "crossbuild-essential-$host"
        apt-get -y -qq build-dep --host-architecture "$host" ./source
        cd source
        DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" DEB_BUILD_PROFILES="cross nocheck" \
            dpkg-buildpackage -a "$host" -B -us -uc' cross-build "$architecture" \
        "/build/$(basename "$dsc")") >"$folder/build.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$folder/build.log" >&2
        echo "roots.sh: the cross-build for $architecture failed (its log: $folder/build.log)" >&2
        return 1
    fi
    cp "$root"/build/*.deb "$folder/"
)
