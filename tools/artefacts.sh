# shellcheck shell=bash
# Each path is read by name, from the version, architecture and release_build its reader sets:
# shellcheck disable=SC2034,SC2154
# Where ./package.sh puts each download, from the source folder: the one list of their paths.
# Sourced by the scripts with `version` (and for the .deb `architecture` and `release_build`)
# set, and read by cmake/artefacts.cmake, which gives the tests these paths.
# A .deb is made in its architecture's release build: this machine's build/release, or for
# another architecture the build folder that its root brings back (./package.sh ARCHITECTURE).
WindowsProgram=build/windows/src/interactive-rectangle.exe
WindowsZip=build/windows/interactive-rectangle-${version}-win64.zip
Deb=${release_build}/interactive-rectangle_${version}_${architecture}.deb
WebSite=build/web/site
WebZip=build/web/interactive-rectangle-${version}-web.zip
Dist=build/dist
