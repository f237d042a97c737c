# Sourced by the scripts at the repository root: installing the Debian packages a build
# needs (their lists are in tools/packages.sh), building a preset quietly, and the paths of
# the downloads (tools/artefacts.sh).
# The folder of these scripts, without a process to find it: every command in a system's root
# sources this on its way.
tools_folder=${BASH_SOURCE[0]%/*}
[ "$tools_folder" != "${BASH_SOURCE[0]}" ] || tools_folder=.
. "$tools_folder/packages.sh"

# The path of the download NAME of tools/artefacts.sh (WebSite, WindowsZip, ...) for the
# project's VERSION (and the .deb for ARCHITECTURE, this machine's by default), from the source
# folder. In a subshell, so that the list's variables stay in it.
artefact() (
    version=${2:-}
    architecture=${3:-$(dpkg --print-architecture)}
    release_build=build/release
    [ "$architecture" = "$(dpkg --print-architecture)" ] || release_build=build/release-$architecture
    . "$(dirname "${BASH_SOURCE[0]}")/artefacts.sh"
    printf '%s\n' "${!1}"
)

# Emscripten needs Node.js. Some machines carry a Node.js of their own with its npm, which
# Debian's npm package would conflict with: Debian's are installed only where none is.
ensure_node() {
    command -v node >/dev/null && command -v npm >/dev/null && return 0
    ensure_packages "${NodePackages[@]}"
}

# The npm packages of FOLDER as its lockfile pins them, installed once for each state of the
# lockfile: the lockfile's checksum, kept beside them, says they are in place. So a source tree
# that had them installed from elsewhere (a system's root, see tools/roots.sh) needs no
# registry.
ensure_npm_packages() {
    local folder=$1 stamp sum
    stamp=$folder/node_modules/.installed-from-lockfile
    sum=$(sha256sum <"$folder/package-lock.json" | cut -d' ' -f1)
    [ "$(cat "$stamp" 2>/dev/null)" = "$sum" ] && return 0
    (cd "$folder" && npm ci --no-audit --no-fund >/dev/null)
    echo "$sum" >"$stamp"
}

# Debian's emscripten, and the closure compiler that web/package-lock.json pins.
ensure_web_build() {
    ensure_node
    ensure_packages "${WebBuildPackages[@]}"
    ensure_npm_packages web
}

# What the page driver runs with (the browser tests and the page's figures): Chromium, and
# its npm packages as the lockfile pins them.
ensure_web_tests() {
    ensure_node
    ensure_packages "${WebTestPackages[@]}"
    ensure_npm_packages harness/live_page
}

# Everything ./test.sh installs from Debian: every list of tools/packages.sh (and Node.js,
# where the machine has none of its own).
test_packages() {
    printf '%s\n' "${HarnessPackages[@]}" "${DesktopPackages[@]}" "${WindowsBuildPackages[@]}" \
        "${WebTestPackages[@]}" "${DebCheckPackages[@]}" "${AnalysisPackages[@]}" \
        "${SystemsPackages[@]}" | sort -u
}

ensure_test_packages() {
    local packages
    ensure_node
    mapfile -t packages < <(test_packages)
    ensure_packages "${packages[@]}"
}

# This machine's Debian sources in deb822 form, of TYPE (deb or deb-src), for RELEASE: every
# source whose suites name this machine's codename, with the codename replaced (bookworm-updates
# becomes trixie-updates); other sources (a third party's) are left out. No mirror is named
# here: each system, and each source package, comes from where this machine's apt goes.
debian_sources() {
    local type=$1 release=$2 codename list
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$list" ] || continue
        awk -v from="$codename" -v to="$release" -v type="$type" '
            $1 == "deb" {
                uri = ""; suite = ""; components = ""
                for (i = 2; i <= NF; ++i) {
                    if ($i ~ /^\[/) { while ($i !~ /\]$/) ++i; continue }
                    if (uri == "") uri = $i
                    else if (suite == "") suite = $i
                    else components = components " " $i
                }
                if (suite !~ "^" from "(-|$)") next
                sub("^" from, to, suite)
                printf "Types: %s\nURIs: %s\nSuites: %s\nComponents:%s\n\n", type, uri, suite, components
            }' "$list"
    done
    for list in /etc/apt/sources.list.d/*.sources; do
        [ -f "$list" ] || continue
        awk -v from="$codename" -v to="$release" -v type="$type" '
            BEGIN { RS = ""; ORS = "\n\n" }
            $0 ~ ("Suites:[^\n]*" from) {
                out = ""
                n = split($0, lines, "\n")
                for (i = 1; i <= n; ++i) {
                    line = lines[i]
                    if (line ~ /^#/) continue
                    if (line ~ /^Types:/) line = "Types: " type
                    if (line ~ /^Suites:/) gsub("(^|[ ])" from, " " to, line)
                    sub(/^Suites: +/, "Suites: ", line)
                    out = out line "\n"
                }
                printf "%s", out; print ""
            }' "$list"
    done
}

# Installs the named packages that are missing, with an `apt-get update` first (once a run),
# and says nothing when all are there already.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local cannot="These packages are missing: ${missing[*]}
Install them as root (apt-get install ${missing[*]}) and run this again."
    if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; then
        echo "$cannot" >&2
        return 1
    fi
    echo "Installing ${missing[*]}" >&2
    # One update a run is enough, however many installs follow it.
    if [ -z "${AptListsUpdated:-}" ]; then
        as_root apt-get update -qq >/dev/null || { echo "$cannot" >&2; return 1; }
        AptListsUpdated=1
    fi
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
        { echo "$cannot" >&2; return 1; }
}

# What the systems' roots (tools/roots.sh) need of the machine itself, beside their packages,
# for ./test.sh all and ./package.sh ARCHITECTURE: a range of subordinate ids for this user,
# to map into the user namespaces the roots are made and entered in (adduser gives every
# ordinary user one; root has none until given one); and for each other architecture of
# harness/systems.ini, qemu's handler registered with the kernel (binfmt_misc), which on a
# booted Debian systemd-binfmt does when qemu-user-static is installed. Each is done, as root,
# only where it is missing. Where it cannot be done (no root rights), this says so and goes
# on: the roots' tests report skipped, saying what is missing.
ensure_roots_setup() {
    local architecture
    ensure_subordinate_ids || echo "The systems' roots cannot be made here: no subordinate ids for $(id -un)" >&2
    for architecture in $(table_entries "$(dirname "${BASH_SOURCE[0]}")/../harness/systems.ini" |
        awk -F '\t' -v here="$(dpkg --print-architecture)" '$2 == "architecture" && $3 != here { print $3 }' |
        sort -u); do
        ensure_emulation "$architecture" ||
            echo "The $architecture systems cannot run here: qemu's handler is not registered" >&2
    done
}

# A block of 65536 subordinate user and group ids for this user, where it has none: the first
# above every block given so far, as adduser picks them.
ensure_subordinate_ids() {
    local user start
    user=$(id -un)
    grep -qE "^($user|$(id -u)):" /etc/subuid 2>/dev/null &&
        grep -qE "^($user|$(id -g)):" /etc/subgid 2>/dev/null && return 0
    start=$(cat /etc/subuid /etc/subgid 2>/dev/null |
        awk -F: 'BEGIN { free = 100000 } $2 + $3 > free { free = $2 + $3 } END { print free }')
    echo "Adding subordinate ids $start-$((start + 65535)) for $user (/etc/subuid, /etc/subgid)" >&2
    as_root usermod --add-subuids "$start-$((start + 65535))" \
        --add-subgids "$start-$((start + 65535))" "$user"
}

# qemu's name of a Debian architecture, as its binfmt_misc handler is named.
qemu_name() {
    case $1 in
        arm64) echo qemu-aarch64 ;;
        *) echo "qemu-$1" ;;
    esac
}

# Lets the kernel run ARCHITECTURE's programs through qemu-user-static: binfmt_misc mounted,
# and the handler that the package describes in binfmt.d registered and enabled.
ensure_emulation() {
    local qemu conf handler
    qemu=$(qemu_name "$1")
    conf=/usr/lib/binfmt.d/$qemu.conf
    handler=/proc/sys/fs/binfmt_misc/$qemu
    grep -qx enabled "$handler" 2>/dev/null && return 0
    [ -f "$conf" ] || return 1
    echo "Registering qemu's handler for $1 programs with the kernel ($handler)" >&2
    as_root sh -c '
        [ -e /proc/sys/fs/binfmt_misc/register ] ||
            mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
        [ -e "$2" ] || grep -v "^#" "$1" >/proc/sys/fs/binfmt_misc/register
        echo 1 >"$2"' ensure_emulation "$conf" "$handler"
}

# Runs a command as root, through sudo when this is not root.
as_root() {
    if [ "$(id -u)" -ne 0 ]; then
        sudo "$@"
    else
        "$@"
    fi
}

# Runs a command with its output held back, and shows that output only if it fails.
quietly() {
    local log
    log=$(mktemp)
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}

# Configures and builds a preset (and only the targets named, if any), showing the output
# only if a step fails.
build_preset() {
    local preset=$1
    shift
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    quietly cmake --preset "$preset"
    quietly cmake --build --preset "$preset" "${targets[@]}" --parallel "$(nproc)"
}
