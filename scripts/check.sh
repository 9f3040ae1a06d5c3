#!/usr/bin/env bash
# Static analysis of Notara's own sources (app core drill keyboard midi progress tools; not
# tests, not generated files): cppcheck, then clang-tidy with .clang-tidy.
# Exits non-zero when either reports anything. A finding that is not a defect
# is silenced where it stands, with a one-line reason:
#   // cppcheck-suppress <id> ; <why>      (on the line before)
#   // NOLINT(<check>): <why>              (on the line itself; NOLINTNEXTLINE above)
# clang-tidy reads the compile commands of the normal build ($NOTARA_BUILD_DIR,
# default build/), whose generated moc/uic files it needs: scripts/build.sh
# first. Environment: CPPCHECK, CLANG_TIDY (programs), NOTARA_CHECK_JOBS.
set -uo pipefail
cd "$(dirname "$0")/.."

build="${NOTARA_BUILD_DIR:-build}"
cppcheck="${CPPCHECK:-cppcheck}"
clang_tidy="${CLANG_TIDY:-clang-tidy}"
jobs="${NOTARA_CHECK_JOBS:-$(nproc)}"
dirs=(app core drill keyboard midi progress tools)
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
echo "== clang-tidy ($(sources | wc -l) files, $jobs at a time)"
# One clang-tidy per file; each prints only when it found something, so the
# reports of parallel runs do not interleave.
sources -print0 | sort -z |
    xargs -0 -P "$jobs" -I{} bash -c '
        out=$("$0" -p "$1" --quiet --warnings-as-errors="*" "$2" 2>&1)
        rc=$?
        if [ $rc -ne 0 ]; then
            printf "%s\n" "$out" | grep -Ev "^[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$"
        fi
        exit $rc' "$clang_tidy" "$build" {} || status=1

if [ $status -eq 0 ]; then
    echo "check.sh: clean"
else
    echo "check.sh: findings above" >&2
fi
exit $status
