#!/usr/bin/env bash
# Sets up a fresh machine, builds Notara and runs every test: the plain build
# with the tests that judge the program's own timing and the install checks,
# ThreadSanitizer over the tests that start threads, and the sanitized build
# (AddressSanitizer and UndefinedBehaviorSanitizer) with every other test and
# the fuzz targets; the static checks run beside them. Prints the time each
# phase took.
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

# Only what the plain tree's tests run; the unit and widget tests are built
# and run under the sanitizers.
phase "build (plain)"
scripts/build.sh plain-tests

# cppcheck and clang-tidy need the plain tree's compile commands and
# generated files, and nothing else. While the timed tests run, they take only
# the CPU those leave (idle priority); then they start again at normal
# priority, beside the sanitizer phases, since an idle one would starve while
# another build keeps the machine busy. clang-tidy keeps what came out clean,
# so the second run checks only the files the first did not finish. Each run
# has a process group of its own, so that a failing phase stops it too; the
# report is printed at the end.
check_log=$(mktemp)
check_pid=""
start_checks() {
    set -m
    "$@" scripts/check.sh >"$check_log" 2>&1 &
    check_pid=$!
    set +m
}
stop_checks() {
    [[ -n $check_pid ]] || return 0
    kill -- -"$check_pid" 2>/dev/null || true
    wait "$check_pid" 2>/dev/null || true
}
trap 'stop_checks; rm -f "$check_log"' EXIT
check_start=$SECONDS
start_checks chrt --idle 0

# The end-to-end tests whose checks judge the program's timing, which the
# sanitizers would slow, and the install checks.
phase "tests (plain build)"
ctest --test-dir "${NOTARA_BUILD_DIR:-build}" --output-on-failure -j "$jobs" -L 'e2e_timed|install'

stop_checks
start_checks

# The tests that start threads under ThreadSanitizer.
phase "build (thread sanitizer)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan

phase "tests (thread sanitizer)"
ctest --preset tsan -j "$jobs"

# Every other test under AddressSanitizer (with leak detection) and
# UndefinedBehaviorSanitizer: the unit and widget tests, the other end-to-end
# tests and twenty seconds of each fuzz target on a copy of its seeds; the
# preset carries the sanitizers' options and suppressions.
phase "build (sanitizers, fuzz targets)"
cmake --preset asan >/dev/null
cmake --build --preset asan

# One test more than there are cores: the end-to-end tests spend much of
# their time waiting on the X server, JACK and the program's own timers.
phase "tests (sanitizers)"
ctest --preset asan -j "$((jobs + 1))" -LE e2e_timed

phase "static checks (the rest of their run)"
check_status=0
wait "$check_pid" || check_status=$?
cat "$check_log"
echo "== $phase_name took $((SECONDS - phase_start)) s, $((SECONDS - check_start)) s from their start"
exit "$check_status"
