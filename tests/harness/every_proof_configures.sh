#!/usr/bin/env bash
# A system may prove everything the systems table knows at once: the project configures with
# such a table, and registers each proof's tests under names of their own.
# Usage: every_proof_configures.sh SOURCE-DIR
set -euo pipefail
source=$1
# shellcheck source=tests/verdicts.sh
. "$source/tests/verdicts.sh"
# shellcheck source=tools/table.sh
. "$source/tools/table.sh"
# shellcheck source=tools/scratch.sh
. "$source/tools/scratch.sh"
new_scratch
sed 's/^proves = .*/proves = deb piuparts run plain test unit lists rebuild lintian/' "$source/harness/systems.ini" >"$scratch/systems.ini"
cmake -S "$source" -B "$scratch/build" -DRECT_SYSTEM_TABLE="$scratch/systems.ini" \
    >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log"; fail "configure"; }
listed=$(ctest --test-dir "$scratch/build" -N | sed -n 's/^ *Test *#[0-9]*: //p')
for system in $(table_names "$scratch/systems.ini"); do
    for test in deb.Autopkgtest.depends deb.Piuparts.InstallsRemovesAndPurgesLeavingNothing run.Source run.PlainCMakeBuildsTheProgram \
        test.Installs test.UnitAndProperty test.Lintian unit.UnitAndProperty lists.PackageListsResolve \
        rebuild.AptBuildDepThenDpkgBuildpackageBuildsThePackage; do
        grep -qx "$system.$test" <<<"$listed" || fail "no $system.$test among the tests"
    done
    # The end-to-end suite on the package: by autopkgtest, or under emulation from here.
    grep -qx -e "$system.deb.Autopkgtest.e2e" -e "$system.deb.Installs" <<<"$listed" ||
        fail "no $system.deb.Autopkgtest.e2e nor $system.deb.Installs among the tests"
done
echo "every system proving everything: $(grep -c . <<<"$listed") tests registered"
