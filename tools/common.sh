# Sourced by the scripts at the repository root: installing the Debian packages a build
# needs (their lists are in tools/packages.sh), building a preset quietly, and the paths of
# the downloads (tools/artefacts.sh).
. "$(dirname "${BASH_SOURCE[0]}")/packages.sh"

# The path of the download NAME of tools/artefacts.sh (WebSite, WindowsZip, ...) for the
# project's VERSION, from the source folder. In a subshell, so that the list's variables stay
# in it.
artefact() (
    version=$2
    architecture=$(dpkg --print-architecture)
    . "$(dirname "${BASH_SOURCE[0]}")/artefacts.sh"
    printf '%s\n' "${!1}"
)

# Emscripten needs Node.js. Some machines carry a Node.js of their own with its npm, which
# Debian's npm package would conflict with: Debian's are installed only where none is.
ensure_node() {
    command -v node >/dev/null && command -v npm >/dev/null && return 0
    ensure_packages "${NodePackages[@]}"
}

# Debian's emscripten, and the closure compiler that web/package-lock.json pins.
ensure_web_build() {
    ensure_node
    ensure_packages "${WebBuildPackages[@]}"
    (cd web && npm ci --no-audit --no-fund >/dev/null)
}

# What the page driver runs with (the browser tests and the page's figures): Chromium, and
# its npm packages as the lockfile pins them.
ensure_web_tests() {
    ensure_node
    ensure_packages "${WebTestPackages[@]}"
    (cd harness/live_page && npm ci --no-audit --no-fund >/dev/null)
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

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "Installing ${missing[*]}" >&2
    # One update a run is enough, however many installs follow it.
    if [ -z "${AptListsUpdated:-}" ]; then
        "${sudo[@]}" apt-get update -qq >/dev/null
        AptListsUpdated=1
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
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
