#!/usr/bin/env bash
# Configures and builds Notara into build/ (or $NOTARA_BUILD_DIR).
#
#   scripts/build.sh              everything, the tests included
#   scripts/build.sh program      the program and its sound module only, which
#                                 needs none of the test tools
#   scripts/build.sh plain-tests  what the plain tree's tests run (the timed
#                                 end-to-end tests and the install checks);
#                                 scripts/test.sh builds every other test in
#                                 its sanitizer trees
set -euo pipefail
cd "$(dirname "$0")/.."
build="${NOTARA_BUILD_DIR:-build}"

# The benchmarks have a tree of their own (bench/run_all.sh).
configure() {
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${NOTARA_BUILD_TYPE:-RelWithDebInfo}" \
    -DNOTARA_BUILD_BENCH=OFF "$@" >/dev/null
}

case ${1:-} in
  "")
    configure -DNOTARA_BUILD_TESTS=ON
    cmake --build "$build"
    ;;
  plain-tests)
    configure -DNOTARA_BUILD_TESTS=ON
    cmake --build "$build" --target notara_plain_tests
    ;;
  program)
    # A tree the tests were configured in keeps them.
    tests=()
    [[ -f $build/CMakeCache.txt ]] || tests=(-DNOTARA_BUILD_TESTS=OFF)
    configure "${tests[@]}"
    cmake --build "$build" --target Notara notara_sound_module
    ;;
  *)
    echo "usage: scripts/build.sh [program|plain-tests]" >&2
    exit 2
    ;;
esac
