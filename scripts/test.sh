#!/usr/bin/env bash
# Sets up a fresh machine, builds Notara and runs every test: the plain build
# with the tests that judge the program's own timing, the static checks, the
# sanitized build (AddressSanitizer and UndefinedBehaviorSanitizer) with every
# other end-to-end test and the fuzz targets, and ThreadSanitizer over the
# tests that start threads. Prints the time each phase took.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each phase's time is printed when the next begins; ctest times the last.
phase_start=$SECONDS
phase_name=""
phase() {
    [[ -n $phase_name ]] && echo "== $phase_name took $((SECONDS - phase_start)) s"
    phase_name=$1
    phase_start=$SECONDS
    echo "== $phase_name"
}

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"

phase "set-up"
scripts/setup.sh test

phase "build"
scripts/build.sh

# Unit and widget tests, and the end-to-end tests whose checks judge the
# program's timing, which the sanitizers would slow.
phase "tests (plain build)"
ctest --test-dir "${NOTARA_BUILD_DIR:-build}" --output-on-failure -j "$jobs" -LE e2e_untimed

# cppcheck and clang-tidy on the project's own sources.
phase "static checks"
scripts/check.sh

# The tests that start threads under ThreadSanitizer.
phase "build (thread sanitizer)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan

phase "tests (thread sanitizer)"
ctest --preset tsan -j "$jobs"

# The suite again under AddressSanitizer (with leak detection) and
# UndefinedBehaviorSanitizer, with the other end-to-end tests and twenty
# seconds of each fuzz target on a copy of its seeds; the preset carries the
# sanitizers' options and suppressions.
phase "build (sanitizers, fuzz targets)"
cmake --preset asan >/dev/null
cmake --build --preset asan

phase "tests (sanitizers)"
ctest --preset asan -j "$jobs" -LE e2e_timed

