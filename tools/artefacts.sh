# Where ./package.sh puts each download, from the source folder: the one list of their paths.
# Sourced by the scripts with `version` (and for the .deb `architecture`) set, and read by
# cmake/artefacts.cmake, which gives the tests these paths.
WindowsProgram=build/windows/src/interactive-rectangle.exe
WindowsZip=build/windows/interactive-rectangle-${version}-win64.zip
Deb=build/release/interactive-rectangle_${version}_${architecture}.deb
WebSite=build/web/site
WebZip=build/web/interactive-rectangle-${version}-web.zip
Dist=build/dist
