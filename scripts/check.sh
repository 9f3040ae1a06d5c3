#!/usr/bin/env bash
# Static analysis of Notara's own sources (app core drill keyboard midi progress widgets
# tools; not tests, not generated files): the folders' include order, cppcheck,
# reserved names, then clang-tidy with .clang-tidy.
# Exits non-zero when any of them reports anything. A finding that is not a defect
# is silenced where it stands, with a one-line reason:
#   // cppcheck-suppress <id> ; <why>      (on the line before)
#   // NOLINT(<check>): <why>              (on the line itself; NOLINTNEXTLINE above)
# clang-tidy reads the compile commands of the normal build ($NOTARA_BUILD_DIR,
# default build/), whose generated moc/uic files it needs: scripts/build.sh
# first. Environment: CPPCHECK, CLANG_TIDY (programs), NOTARA_CHECK_JOBS.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

build="${NOTARA_BUILD_DIR:-build}"
cppcheck="${CPPCHECK:-cppcheck}"
clang_tidy="${CLANG_TIDY:-clang-tidy}"
jobs="${NOTARA_CHECK_JOBS:-$(nproc)}"
dirs=(app core drill engraving keyboard midi progress widgets tools)
# Each folder includes only from itself and the folders before it.
layers=(core widgets engraving midi keyboard drill progress app)
# A tool's own tests sit beside it (tools/*/tests); like tests/, they are not
# checked here.
test_dirs=(tools/*/tests)

if [ ! -f "$build/compile_commands.json" ]; then
    echo "check.sh: no $build/compile_commands.json; run scripts/build.sh first" >&2
    exit 2
fi
for tool in "$cppcheck" "$clang_tidy"; do
    command -v "$tool" >/dev/null || { echo "check.sh: $tool is not installed" >&2; exit 2; }
done

status=0

echo "== include order"
rank() {
    local i
    for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }; done
    echo -1
}
for from in "${layers[@]}"; do
    from_rank=$(rank "$from")
    while IFS=: read -r file line to; do
        to_rank=$(rank "$to")
        if [ "$to_rank" -gt "$from_rank" ]; then
            echo "$file:$line: $from includes from $to, which comes after it (${layers[*]})"
            status=1
        fi
    done < <(grep -n -o '^#include "[a-z]*/' "$from"/*.h "$from"/*.cpp 2>/dev/null |
             sed -E 's/#include "([a-z]*)\/$/\1/')
done

# useStlAlgorithm is a style preference ("write a std::any_of"), not a defect.
echo "== cppcheck"
if ! "$cppcheck" --quiet --std=c++20 --language=c++ --library=qt -I . \
    --enable=warning,style,performance,portability --inline-suppr \
    --suppress=missingIncludeSystem --suppress=useStlAlgorithm \
    --error-exitcode=1 -j "$jobs" \
    --template='{file}:{line}: {severity} ({id}): {message}' "${test_dirs[@]/#/-i}" "${dirs[@]}"; then
    status=1
fi

sources() { find "${dirs[@]}" -name '*.cpp' -not -path '*/tests/*' "$@"; }

# Names the language reserves: a leading underscore with a capital or a
# second underscore, or a double underscore anywhere; a leading underscore at
# all, though only the global scope reserves it. This is clang-tidy's
# bugprone-reserved-identifier, which is off in .clang-tidy: it visits every
# name in Qt's and the C library's headers and took a quarter of the run. The
# compiler's own names (__func__, __attribute__, __has_include, __FILE__ and
# the like) may be used, never defined.
echo "== reserved names"
find "${dirs[@]}" \( -name '*.cpp' -o -name '*.h' \) -not -path '*/tests/*' -print0 | sort -z | xargs -0 perl -ne '
    s/"(?:\\.|[^"\\])*"/""/g;
    s/\x27(?:\\.|[^\x27\\])*\x27//g;
    s{//.*}{}; s{/\*.*?\*/}{}g;
    my $defines = /^\s*#\s*(?:define|undef)\b/;
    while (/\b(_\w+|\w*[^\W_]__\w*)/g) {
        my $name = $1;
        next if !$defines && $name =~ /^(?:__\w+__|__func__|__has_\w+|__builtin_\w+)$/;
        print "$ARGV:$.: reserved name $name\n";
        $found = 1;
    }
    close ARGV if eof;
    END { exit($found ? 1 : 0) }' || status=1

# clang-tidy results that came out clean are kept in the build tree, one
# empty file named by the hash of everything the run read: the file, the
# project's headers, the generated ones, the compile commands, the checks and
# clang-tidy's version, and the installed packages (Qt's and the C++ library's
# headers). A rerun on an unchanged tree checks nothing again; a changed
# header checks every file again.
clean_cache="$build/clang-tidy-clean"
mkdir -p "$clean_cache"
tree_key=$( {
    "$clang_tidy" --version
    cat .clang-tidy "$build/compile_commands.json" /var/lib/dpkg/status 2>/dev/null
    find . \( -path './build*' -o -path './.git' \) -prune -o -name '*.h' -type f -print0 | sort -z | xargs -0 cat
    find "$build" -path '*_autogen/include/*' -type f -print0 | sort -z | xargs -0 -r cat
} | sha256sum | cut -d' ' -f1)

echo "== clang-tidy ($(sources | wc -l) files, $jobs at a time)"
# One clang-tidy per file; each prints only when it found something, so the
# reports of parallel runs do not interleave.
sources -print0 | sort -z |
    xargs -0 -P "$jobs" -I{} bash -c '
        clean="$3/$(printf "%s\n%s\n" "$4" "$2" | cat - "$2" | sha256sum | cut -d" " -f1)"
        [ -e "$clean" ] && exit 0
        out=$("$0" -p "$1" --quiet --warnings-as-errors="*" "$2" 2>&1)
        rc=$?
        if [ $rc -ne 0 ]; then
            printf "%s\n" "$out" | grep -Ev "^[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$"
        else
            : >"$clean"
        fi
        exit $rc' "$clang_tidy" "$build" {} "$clean_cache" "$tree_key" || status=1

if [ $status -eq 0 ]; then
    echo "check.sh: clean"
else
    echo "check.sh: findings above" >&2
fi
exit $status
