# shellcheck shell=bash
# Each path is read by name, from the version and architecture its reader sets:
# shellcheck disable=SC2034,SC2154
# Where ./package.sh puts each download, from the source folder. Sourced with `version` (and
# for a package's build `architecture`) set: by the scripts through `artefact` (tools/common.sh),
# and by cmake/artefacts.cmake, which gives the tests these paths.
# The source package is made in its folder; each architecture's build of it (by
# dpkg-buildpackage here, or by sbuild in a Debian root of its own) leaves the .deb, its
# .buildinfo, its .changes and the build's log in a folder of that architecture's; a
# cross-build (by sbuild on this machine's architecture) its .debs in a folder of its own.
WindowsProgram=build/windows/src/interactive-rectangle.exe
WindowsZip=build/windows/interactive-rectangle-${version}-win64.zip
SourcePackage=build/source/interactive-rectangle_${version}.dsc
SourceTarball=build/source/interactive-rectangle_${version}.tar.xz
Deb=build/deb/${architecture}/interactive-rectangle_${version}_${architecture}.deb
Buildinfo=build/deb/${architecture}/interactive-rectangle_${version}_${architecture}.buildinfo
Changes=build/deb/${architecture}/interactive-rectangle_${version}_${architecture}.changes
BuildLog=build/deb/${architecture}/build.log
CrossDeb=build/cross/${architecture}/interactive-rectangle_${version}_${architecture}.deb
WebSite=build/web/site
WebZip=build/web/interactive-rectangle-${version}-web.zip
Dist=build/dist
