# shellcheck shell=bash
# Sourced by the scripts at the repository root and by the tests' scripts: what they share,
# each part a file of its own: the package lists (packages.sh), installing them (install.sh),
# building a preset (build.sh), ending on a signal (signals.sh), this machine's apt sources
# for another release (apt_sources.sh), the roots' needs of this machine (roots/host.sh),
# the harness's tables' reader (table.sh); and, here, where each download is.
#   artefact NAME [VERSION [ARCHITECTURE]]
#                 the path, from the source folder, of the download NAME of tools/artefacts.sh
#                 (WebSite, WindowsZip, Deb, ...) for the project's VERSION, and a package
#                 build's for ARCHITECTURE (this machine's by default)
# The folder of these scripts, found without a process, and this machine's architecture and
# user, asked once: every command in a system's root sources this on its way.
tools_folder=${BASH_SOURCE[0]%/*}
[ "$tools_folder" != "${BASH_SOURCE[0]}" ] || tools_folder=.
machine_architecture=$(dpkg --print-architecture)
user_name=$(id -un)
# shellcheck source=tools/table.sh
. "$tools_folder/table.sh"
# shellcheck source=tools/packages.sh
. "$tools_folder/packages.sh"
# shellcheck source=tools/install.sh
. "$tools_folder/install.sh"
# shellcheck source=tools/build.sh
. "$tools_folder/build.sh"
# shellcheck source=tools/signals.sh
. "$tools_folder/signals.sh"
# shellcheck source=tools/apt_sources.sh
. "$tools_folder/apt_sources.sh"
# shellcheck source=tools/roots/host.sh
. "$tools_folder/roots/host.sh"

# In a subshell, so that the list's variables stay in it.
artefact() (
    version=${2:-}
    architecture=${3:-$machine_architecture}
    # shellcheck source=tools/artefacts.sh
    . "$tools_folder/artefacts.sh"
    printf '%s\n' "${!1}"
)
