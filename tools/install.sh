# shellcheck shell=bash
# shellcheck disable=SC2154 # tools_folder and the package lists are tools/common.sh's
# Sourced by tools/common.sh: installing what a script needs, where it is missing. Debian's
# packages with apt-get (through sudo when this is not root; without either, the packages
# missing are named and the install fails), and npm's packages as a lockfile pins them.
#   ensure_packages PACKAGE...   installs those missing, with one apt-get update a run
#   ensure_test_packages         every package of test_packages (tools/packages.sh)
#   ensure_node                  Node.js and npm, Debian's where the machine has none
#   ensure_npm_packages FOLDER   FOLDER's npm packages as its lockfile pins them
#   ensure_web_build             what builds the web page
#   ensure_web_tests             what the page driver runs with
#   as_root COMMAND...           runs COMMAND as root

ensure_packages() {
    local missing=() package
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
    # One update a script is enough, however many installs follow it. Not exported: the
    # scripts it starts may install on other systems (a system's root), whose lists are their
    # own.
    if [ -z "${apt_lists_updated:-}" ]; then
        as_root apt-get update -qq >/dev/null || { echo "$cannot" >&2; return 1; }
        apt_lists_updated=1
    fi
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
        { echo "$cannot" >&2; return 1; }
}

# Debian's Node.js and npm are left out where the machine has a Node.js of its own, which
# they would conflict with.
ensure_test_packages() {
    local packages
    mapfile -t packages < <(test_packages)
    if command -v node >/dev/null && command -v npm >/dev/null; then
        mapfile -t packages < <(printf '%s\n' "${packages[@]}" | grep -vxF -f <(printf '%s\n' "${NodePackages[@]}"))
    fi
    ensure_packages "${packages[@]}"
}

ensure_node() {
    command -v node >/dev/null && command -v npm >/dev/null && return 0
    ensure_packages "${NodePackages[@]}"
}

# Installed once for each state of the lockfile: the lockfile's checksum, kept beside them,
# says they are in place. So a source tree that had them installed from elsewhere (a system's
# root, see tools/roots.sh) needs no registry.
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
    ensure_npm_packages "$tools_folder/../web"
}

# The browser tests and the page's figures: the engines' browsers, and the page driver's npm packages.
ensure_web_tests() {
    local packages
    ensure_node
    mapfile -t packages < <(printf '%s\n' "${WebTestPackages[@]}" | available_packages)
    ensure_packages "${packages[@]}"
    ensure_npm_packages "$tools_folder/../harness/live_page"
}

as_root() {
    if [ "$(id -u)" -ne 0 ]; then
        sudo "$@"
    else
        "$@"
    fi
}
