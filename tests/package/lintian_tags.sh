# shellcheck shell=bash
# Sourced by the package's checks: lintian held to tests/package/expected_tags.
#   lintian_as_expected RELEASE FILE...
#                      runs lintian --pedantic, with infos and experimental tags, on each
#                      FILE (a .dsc or a .changes) and fails naming each tag the release
#                      is not expected to report, and each expected one it did not; the
#                      command is lintian_command's (lintian here; a root's, in the root)

lintian_as_expected() {
    local release=$1 expected tags extra lacking
    shift
    expected=$(sed -n "s/^$release //p" "$(dirname "${BASH_SOURCE[0]}")/expected_tags" | LC_ALL=C sort -u)
    tags=$("${lintian_command[@]:-lintian}" --pedantic --display-info --display-experimental "$@" \
        2>/tmp/lintian.err.$$) ||
        { cat /tmp/lintian.err.$$; rm -f /tmp/lintian.err.$$; fail "lintian did not run"; }
    rm -f /tmp/lintian.err.$$
    tags=$(LC_ALL=C sort -u <<<"$tags")
    extra=$(LC_ALL=C comm -23 <(echo "$tags") <(echo "$expected") | grep . || true)
    lacking=$(LC_ALL=C comm -13 <(echo "$tags") <(echo "$expected") | grep . || true)
    [ -z "$extra" ] || fail "$release's lintian reports on $*:
$extra"
    [ -z "$lacking" ] ||
        fail "$release's lintian no longer reports what tests/package/expected_tags says it must (drop it there):
$lacking"
    echo "$release's lintian on $*: ${tags:-nothing}"
}
