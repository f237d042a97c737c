# Sourced by tools/common.sh and tools/lint.sh: the Debian packages each kind of build and test
# needs, and the clang version the fuzzer and the linters use. The one list of them.

# clang, its fuzzer runtime and its linters, of one version.
ClangVersion=14

# The program alone (the release preset).
BuildPackages=(cmake g++ make pkg-config freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri)
# Everything under tests/ and bench/ as well (the test and bench presets), the X server the
# end-to-end tests start, and setxkbmap for their keyboard layouts.
HarnessPackages=("${BuildPackages[@]}" libx11-dev libxtst-dev libxdamage-dev libxres-dev
    libgtest-dev libbenchmark-dev xvfb x11-xkb-utils)
# The desktops the end-to-end suite also runs on: openbox, and weston with Xwayland.
DesktopPackages=(openbox weston xwayland)
# The Windows program: the cross-compiler, what builds freeglut from Debian's source package
# (apt-get source unpacks with dpkg-source), what renders its icon, and zip. Wine runs it in
# the tests, and wrestool (icoutils) reads its resources.
WindowsBuildPackages=(cmake make g++-mingw-w64-x86-64-posix dpkg-dev librsvg2-bin icoutils zip)
WindowsTestPackages=("${WindowsBuildPackages[@]}" wine wine64)
# Debian's Node.js and npm, where the machine has no Node.js of its own (see ensure_node in
# tools/common.sh): emscripten and the browser tests run on it.
NodePackages=(nodejs npm)
# Debian's emscripten, for the web page; the browser tests add Chromium.
WebBuildPackages=(cmake make emscripten dpkg-dev zip)
WebTestPackages=("${WebBuildPackages[@]}" chromium)
# The Debian package, as ./package.sh builds it.
DebBuildPackages=("${BuildPackages[@]}" dpkg-dev file)
# What the package test checks the package with: lintian, blhc, hardening-check (devscripts),
# man, the desktop entry's and AppStream's validators and AppStream's catalog generator.
DebCheckPackages=("${DebBuildPackages[@]}" desktop-file-utils lintian blhc devscripts man-db
    appstream appstream-compose)
# valgrind for the memcheck test; clang with its sanitizer and fuzzer runtimes for the fuzz
# preset; the formatter and the analysers for the lint tests.
AnalysisPackages=(valgrind clang "libclang-rt-$ClangVersion-dev" "libfuzzer-$ClangVersion-dev"
    clang-format clang-tidy cppcheck)
# tools/screenshots.sh converts the captured pictures to PNG.
ScreenshotPackages=(imagemagick)
