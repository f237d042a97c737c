#!/usr/bin/env bash
# One step of proving a system of harness/systems.ini in its root (tools/roots.sh), as ctest
# runs them in order:
#   step.sh NAME root                  a fresh copy of the system's kept root (made first
#                                      where there is none)
#   step.sh NAME services              a package's scripts there can start no service, and
#                                      nothing they start outlives the command that installs
#                                      the package
#   step.sh NAME deb VERSION           installs this machine's .deb for the system's
#                                      architecture with apt, and what it depends on from
#                                      the release's archive, into the copy of its testbed
#                                      root
#   step.sh NAME autopkgtest TEST VERSION
#                                      the package's test TEST (debian/tests) by autopkgtest,
#                                      on this machine's .deb for the system's architecture,
#                                      in a testbed of the system's
#   step.sh NAME.run source            a fresh copy of the system's kept root with this
#                                      source tree in its /src
#   step.sh NAME.test installs         a fresh copy of the system's tester root (its kept root
#                                      with every package of ./test.sh) with this source tree
#                                      in it, and ./test.sh's installs there
#   step.sh COPY preset PRESET         builds the preset there (windows and web as
#                                      ./package.sh builds their downloads)
#   step.sh COPY unit PRESET           the unit and property tests, built with the preset
#                                      and run there; in NAME.unit, a fresh copy of the
#                                      system's unit root (its kept root with the harness's
#                                      packages) with this source tree in it, first
#   step.sh COPY plain                 CMake's plain configure and build of the source there
#   step.sh NAME lists                 ./test.sh's package lists resolve there: apt simulates
#                                      their install, from the release's own archive, on
#                                      the package lists and installed packages of the
#                                      system's testbed root
#   step.sh NAME.rebuild rebuild       a fresh copy of the system's kept root with this
#                                      source tree in its /src, and there the package built
#                                      with the commands docs/packaging.md gives
#   step.sh COPY page TEST-FILES...    the page built there, in this machine's engine that
#                                      RECT_WEB_ENGINE names (Chromium by default)
#   step.sh NAME piuparts VERSION      piuparts on this machine's .deb for the system's
#                                      architecture, in a clean root of the system
#   step.sh NAME.test lintian VERSION  the release's lintian --pedantic on the downloads'
#                                      source package and each .changes, as
#                                      tests/package/expected_tags expects, and its appstreamcli
#                                      on the amd64 package's AppStream metadata
# COPY is the copy a step runs in: NAME, NAME.run, NAME.rebuild, NAME.test or NAME.unit (see
# tools/roots.sh).
# Each reports skipped (exit 77) where no root can be made or entered here, saying why.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
roots=$here/tools/roots.sh
name=$1 step=$2
shift 2
# shellcheck source=tools/common.sh
. "$here/tools/common.sh"
# shellcheck source=tests/verdicts.sh
. "$here/tests/verdicts.sh"
# shellcheck source=tools/scratch.sh
. "$here/tools/scratch.sh"

why=$(bash "$roots" missing "$name")
[ -z "$why" ] || skip "$why"
root=$(bash "$roots" path "$name")
# The steps that make the copy they run in afresh, and those that run in none.
makes_copy=
case $step:$name in
    root:* | installs:* | source:* | unit:*.unit | rebuild:*) makes_copy=yes ;;
    autopkgtest:* | lists:* | piuparts:*) ;;
    *) [ -f "$root/.made-from" ] || skip "no root at $root (a step before this one makes it)" ;;
esac
# Inside the root, in the source tree there, with the tools of tools/common.sh.
in_source() { bash "$roots" run "$name" bash -c "cd /src && . tools/common.sh && $1"; }
# The tests' builds there keep their compilers' work for the next run in the system's build
# cache (tools/roots.sh binds it at /var/cache/rect-build). Not emscripten's: ccache does not
# know its compiler, a script.
cached='with_build_cache /var/cache/rect-build/ccache'

case $step in
    root)
        bash "$roots" fresh "$name"
        ;;
    services)
        # A package that asks for its service to start and starts a daemon of its own, as
        # some packages' scripts do, installed and purged again; every process of the command
        # carries a tag in its environment, by which any left on this machine is found.
        tag=rect-services-$$-$RANDOM
        log=$(bash "$roots" run "$name" env RECT_SERVICES_TAG="$tag" bash -c '
            set -e
            package=$(mktemp -d)
            mkdir -p "$package/DEBIAN" "$package/etc/init.d"
            printf "%s\n" "Package: rect-services" "Version: 1" "Architecture: all" \
                "Maintainer: Tests <tests@localhost>" "Description: starts what it can" \
                >"$package/DEBIAN/control"
            printf "%s\n" "#!/bin/sh" "exec sleep 86400 </dev/null >/dev/null 2>&1 &" \
                >"$package/etc/init.d/rect-services"
            printf "%s\n" "#!/bin/sh" "invoke-rc.d rect-services start" \
                "setsid sleep 86401 </dev/null >/dev/null 2>&1 &" >"$package/DEBIAN/postinst"
            chmod 755 "$package/DEBIAN/postinst" "$package/etc/init.d/rect-services"
            dpkg-deb --build "$package" /tmp/rect-services.deb >/dev/null
            dpkg -i /tmp/rect-services.deb
            dpkg --purge rect-services >/dev/null
            rm -r "$package" /tmp/rect-services.deb' 2>&1) || { echo "$log"; exit 1; }
        echo "$log"
        grep -q 'policy-rc.d denied execution of start' <<<"$log" ||
            fail "the service was not refused"
        left=$(grep -lsF "RECT_SERVICES_TAG=$tag" /proc/[0-9]*/environ || true)
        [ -z "$left" ] || fail "processes left: $left"
        echo "nothing left running"
        ;;
    deb)
        deb=$here/$(artefact Deb "$1" "$(bash "$roots" field "$name" architecture)")
        [ -f "$deb" ] || skip "no package at $deb (./package.sh all builds it)"
        cp "$deb" "$root/tmp/"
        bash "$roots" run "$name" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")"
        bash "$roots" run "$name" dpkg -s interactive-rectangle | grep -E '^(Version|Architecture|Depends):'
        ;;
    autopkgtest)
        test=$1 version=$2
        architecture=$(bash "$roots" field "$name" architecture)
        factor=$(bash "$roots" field "$name" time-factor)
        deb=$here/$(artefact Deb "$version" "$architecture")
        dsc=$here/$(artefact SourcePackage "$version")
        [ -f "$deb" ] || skip "no package at $deb (./package.sh all builds it)"
        [ -f "$dsc" ] || skip "no source package at $dsc (./package.sh source builds it)"
        # The end-to-end test's testbed has its packages before it starts; the dependencies'
        # test's has nothing but the package's.
        kind=
        [ "$test" != e2e ] || kind=e2e
        tarball=$(bash "$roots" testbed "$name" $kind)
        new_scratch
        output=$here/build/autopkgtest/$name.$test
        rm -rf "$output"
        mkdir -p "$(dirname "$output")"
        xserver=
        stop_xserver() { [ -z "$xserver" ] || kill "$xserver" 2>/dev/null; wait; }
        at_exit stop_xserver
        # The dependencies' test draws on an X server of this machine's.
        display=()
        if [ "$test" = depends ]; then
            Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
            xserver=$!
            for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
            display=(--env="DISPLAY=:$(cat "$scratch/display")"
                --env="RECT_DEPENDS_SECONDS=$((3 * ${factor:-1}))")
        fi
        cpu=$(qemu_cpu "$architecture")
        # Its helper ends in env -i: the tests have only what --env gives them, and the
        # testbed's other commands QEMU_CPU from tools/roots/bin/unshare.
        run_autopkgtest() {
            rm -rf "$output"
            PATH=$(bash "$roots" autopkgtest-path) QEMU_CPU=$cpu nice -n 10 autopkgtest \
                --test-name="$test" --output-dir="$output" --summary-file="$scratch/summary" \
                --timeout-install="$((120 * ${factor:-1}))" \
                --env="RECT_SYSTEM=$name" --env="RECT_TIME_FACTOR=${RECT_TIME_FACTOR:-1}" \
                ${cpu:+--env="QEMU_CPU=$cpu"} "${display[@]}" "$deb" "$dsc" \
                -- unshare --tarball "$tarball" --arch "$architecture"
        }
        status=0
        run_autopkgtest || status=$?
        # A testbed failure, not the test's: under qemu-user an install step of apt in a
        # Debian 13 arm64 testbed was seen to hang, waiting in sigsuspend for a child long
        # gone, until its timeout; such a run goes once more.
        if [ "$status" -eq 16 ]; then
            echo "autopkgtest's testbed failed (status 16): once more"
            status=0
            run_autopkgtest || status=$?
        fi
        echo "autopkgtest's verdicts, on $(basename "$deb") in a testbed of $(basename "$tarball"):"
        cat "$scratch/summary" 2>/dev/null || true
        grep -q "^$test *PASS" "$scratch/summary" 2>/dev/null ||
            fail "autopkgtest status $status; its output: $output"
        ;;
    source)
        bash "$roots" fresh "$name"
        bash "$roots" source "$name"
        ;;
    installs)
        bash "$roots" fresh "$name"
        bash "$roots" source "$name"
        in_source ensure_test_packages
        ;;
    preset)
        case $1 in
            web) in_source "./package.sh $1" ;;
            windows) in_source "$cached ./package.sh $1" ;;
            *) in_source "$cached build_preset $1" ;;
        esac
        ;;
    plain)
        # As docs/packaging.md builds it by hand: the tests' packages are not there, so the program alone.
        in_source 'cmake -B build && cmake --build build'
        [ -x "$root/src/build/src/interactive-rectangle" ] || fail "no program at build/src/interactive-rectangle"
        [ ! -e "$root/src/build/tests" ] || fail "the tests were configured without their packages"
        ;;
    unit)
        if [ -n "$makes_copy" ]; then
            bash "$roots" fresh "$name"
            bash "$roots" source "$name"
        fi
        in_source "ensure_packages \"\${HarnessPackages[@]}\" \"\${BuildCachePackages[@]}\" &&
            $cached build_preset $1 unit_tests property_tests &&
            ctest --test-dir build/$1 -L '^(unit|property)\$' --output-on-failure"
        ;;
    lists)
        # ./test.sh's lists for the system's architecture (which decides the desktops'),
        # resolved by apt's simulation of their install on the root's own sources, package
        # lists (as fresh as its .deb's install, which updated them) and installed packages.
        # This machine's apt does the resolving, configured for the root and its architecture:
        # it comes to the same answer from the same files, where under emulation the root's own
        # apt takes minutes.
        architecture=$(bash "$roots" field "$name" architecture)
        listed=$(bash "$roots" test-packages "$name")
        new_scratch
        root=$scratch/root log=$scratch/apt.log
        mkdir "$root"
        tar -C "$root" --no-same-owner --no-same-permissions -xf "$(bash "$roots" testbed "$name")" \
            ./etc/apt ./var/lib/apt/lists ./var/lib/dpkg/status
        compgen -G "$root/var/lib/apt/lists/*_Packages" >/dev/null ||
            fail "no package lists in the system's testbed root"
        # shellcheck disable=SC2086 # one word a package
        apt-get -o Dir="$root/" -o Dir::State::status="$root/var/lib/dpkg/status" \
            -o APT::Architecture="$architecture" -o APT::Architectures::="$architecture" \
            -o Debug::NoLocking=1 -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= \
            install --simulate --no-install-recommends $listed >"$log" 2>&1 ||
            { cat "$log"; exit 1; }
        echo "packages apt would install for ./test.sh: $(grep -c '^Inst ' "$log")" \
            "(of $(wc -w <<<"$listed") named, for $architecture)"
        ;;
    page)
        RECT_WEB_SITE=$root/src/$(artefact WebSite) exec bash "$here/tests/web/run_page_tests.sh" "$@"
        ;;
    rebuild)
        # As docs/packaging.md has a person do it, in their clone of the tree, as root.
        bash "$roots" fresh "$name"
        bash "$roots" source "$name"
        bash "$roots" run "$name" env DEBIAN_FRONTEND=noninteractive bash -c '
            set -e
            cd /src
            apt-get update -qq
            apt-get build-dep -y -qq ./ >/dev/null
            dpkg-buildpackage -us -uc -b >/tmp/build.log 2>&1 || { cat /tmp/build.log; exit 1; }'
        compgen -G "$root/interactive-rectangle_*.deb" >/dev/null || fail "no package in $root"
        ls "$root"/*.deb
        ;;
    piuparts)
        deb=$here/$(artefact Deb "$1" "$(bash "$roots" field "$name" architecture)")
        [ -f "$deb" ] || skip "no package at $deb (./package.sh all builds it)"
        bash "$roots" piuparts "$name" "$deb"
        ;;
    lintian)
        dist=$here/$(artefact Dist)
        dsc=$dist/$(basename "$(artefact SourcePackage "$1")")
        [ -f "$dsc" ] || skip "no source package in $dist (./package.sh all builds it)"
        rm -rf "$root/tmp/dist"
        cp -r "$dist" "$root/tmp/dist"
        release=$(bash "$roots" field "${name%.test}" release)
        # shellcheck source=tests/package/lintian_tags.sh
        . "$here/tests/package/lintian_tags.sh"
        # shellcheck disable=SC2034 # lintian_as_expected's
        lintian_command=(bash "$roots" run "$name" lintian)
        mapfile -t changes < <(cd "$root/tmp/dist" && ls -- *.changes)
        lintian_as_expected "$release" "/tmp/dist/$(basename "$dsc")" "${changes[@]/#//tmp/dist/}"
        # The one warning AppStream gives, said in expected_tags: the homepage the project
        # does not have yet.
        deb=/tmp/dist/$(basename "$(artefact Deb "$1" amd64)")
        bash "$roots" run "$name" bash -c "set -e
            rm -rf /tmp/unpacked && dpkg -x $deb /tmp/unpacked
            appstreamcli validate-tree --pedantic --no-net /tmp/unpacked || true" \
            >"$root/tmp/appstream.log" 2>&1 || { cat "$root/tmp/appstream.log"; fail "no AppStream metadata to validate in $deb"; }
        echo "$release's appstreamcli on $(basename "$deb"):"
        cat "$root/tmp/appstream.log"
        others=$(grep -E '^ *[WE]: ' "$root/tmp/appstream.log" | grep -v ': url-homepage-missing$' || true)
        [ -z "$others" ] || fail "$release's appstreamcli reports on the AppStream metadata: $others"
        ;;
    *)
        echo "usage: $0 NAME root | services | deb VERSION | autopkgtest TEST VERSION | source | installs | preset PRESET | unit PRESET | plain | lists | page FILES... | rebuild | piuparts VERSION | lintian VERSION" >&2
        exit 2
        ;;
esac
