#!/usr/bin/env bash
# Static checks of the project's own sources; any finding fails.
#   lint.sh shell               shellcheck, at its default severity, on every file of the tree
#                               whose first line is a shell's #! (.ci/run among them) or, for
#                               one that is sourced, "# shellcheck shell=bash"; scripts
#                               unchanged since a clean check are not checked again
#   lint.sh format              drift from .clang-format, in every C++ source file
#   lint.sh tidy BUILD-DIR      clang-tidy with .clang-tidy, using BUILD-DIR's compile commands;
#                               a file unchanged since a clean check is not checked again
#   lint.sh cppcheck BUILD-DIR  cppcheck's warning, style, performance and portability
#                               checks, on the files and include paths of those commands
# harness/gl_recorder is left out of the analysers: it defines GL's and GLUT's C functions with the
# libraries' own signatures, which trips naming and style checks that do not apply to it.
# cppcheck does not know Google Benchmark, whose State is iterated through a non-const
# reference, so its constParameter finding is off for the benchmark functions.
set -euo pipefail
cd "$(dirname "$0")/.."

tidy_cache=${XDG_CACHE_HOME:-$HOME/.cache}/interactive-rectangle/clang-tidy
shellcheck_cache=${XDG_CACHE_HOME:-$HOME/.cache}/interactive-rectangle/shellcheck

sources() {
    local folders=()
    for folder in src harness tests bench tools; do
        [ -d "$folder" ] && folders+=("$folder")
    done
    # The browser tests' npm packages are not the project's sources.
    find "${folders[@]}" -name node_modules -prune -o \( -name '*.cpp' -o -name '*.h' \) -print |
        sort
}
analysed() { sources | grep -v '^harness/gl_recorder/'; }

# The tree's files, as git knows them where it does (a copy of the tree may not), each whose
# first line starts a shell or names the shell of a file that is sourced.
shell_scripts() {
    local file
    {
        git ls-files --cached --others --exclude-standard 2>/dev/null ||
            find . -path ./build -prune -o -name node_modules -prune -o -type f -print |
            sed 's|^\./||'
    } | sort -u | while read -r file; do
        [ -f "$file" ] && head -n 1 "$file" |
            grep -qE '^(#!.*[/ ](ba|da)?sh( |$)|# shellcheck shell=)' && echo "$file"
    done
}

case "${1:-}" in
    shell)
        mapfile -t scripts < <(shell_scripts)
        # A clean result is kept, per machine, under a key of shellcheck's version and every
        # script's path and bytes (each is checked with the files it sources, which are among
        # them), so the scripts are checked again when and only when one of those has changed.
        key=$({
            shellcheck --version
            for script in "${scripts[@]}"; do
                echo "$script"
                sha256sum <"$script"
            done
        } | sha256sum | cut -c1-32)
        mkdir -p "$shellcheck_cache"
        find "$shellcheck_cache" -type f -mtime +30 -delete
        if [ -e "$shellcheck_cache/$key" ]; then
            echo "shellcheck: ${#scripts[@]} scripts, unchanged since a clean check"
            exit 0
        fi
        # Paths of the sourced files are given from the top of the tree.
        shellcheck --external-sources "${scripts[@]}"
        touch "$shellcheck_cache/$key"
        echo "shellcheck: ${#scripts[@]} scripts checked"
        ;;
    format)
        sources | xargs clang-format --dry-run --Werror
        ;;
    tidy)
        build=${2:?the build folder with compile_commands.json}
        # Headers are checked through the files that include them (HeaderFilterRegex). One
        # clang-tidy per file, on every core; not through run-clang-tidy, which answers Ctrl-C
        # by killing its whole process group: that is every test beside it and ./test.sh.
        mkdir -p "$tidy_cache"
        # Clean results of a month ago are not worth keeping.
        find "$tidy_cache" -type f -mtime +30 -delete
        analysed | grep '\.cpp$' | xargs -n 1 -P "$(nproc)" bash "$0" tidy-file "$build" \
            >"$build/clang-tidy.log" 2>&1 || {
            grep -E -A4 'warning:|error:' "$build/clang-tidy.log" || cat "$build/clang-tidy.log"
            exit 1
        }
        echo "clang-tidy: $(grep -c '^checked ' "$build/clang-tidy.log") files checked," \
            "$(grep -c '^unchanged ' "$build/clang-tidy.log") unchanged since a clean check"
        ;;
    tidy-file)
        # One file (lint.sh tidy-file BUILD-DIR FILE). Its clean result is kept, per machine,
        # under a key of everything clang-tidy reads for it (tools/tidy_key.py), so a file is
        # checked again when and only when one of those has changed, in any clone. Where no
        # key can be had, it is checked and nothing is kept.
        build=$2 file=$3
        key=$(python3 tools/tidy_key.py "$build" "$file") || key=
        if [ -n "$key" ] && [ -e "$tidy_cache/$key" ]; then
            echo "unchanged $file"
            exit 0
        fi
        clang-tidy --quiet -p "$build" "$file"
        echo "checked $file"
        [ -z "$key" ] || touch "$tidy_cache/$key"
        ;;
    cppcheck)
        # Absolute paths throughout: cppcheck matches -i and suppressions against the paths
        # as the compile commands give them, which are absolute.
        build=$(realpath "${2:?the build folder with compile_commands.json}")
        # Headers are analysed through the files that include them.
        cppcheck --project="$build/compile_commands.json" -i "$PWD/harness/gl_recorder/" \
            --library=googletest --library=posix \
            --enable=warning,style,performance,portability --error-exitcode=1 --inline-suppr \
            --quiet --suppress=missingIncludeSystem \
            --suppress="constParameter:$PWD/bench/handler_costs.cpp" \
            --suppress="constParameterCallback:$PWD/bench/handler_costs.cpp"
        ;;
    *)
        echo "usage: $0 shell | format | tidy BUILD-DIR | cppcheck BUILD-DIR" >&2
        exit 2
        ;;
esac
