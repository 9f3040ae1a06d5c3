#!/usr/bin/env bash
# Configures and builds Notara into build/ (or $NOTARA_BUILD_DIR).
#
#   scripts/build.sh            everything, the tests included
#   scripts/build.sh program    the program and its sound module only, which
#                               needs none of the test tools
set -euo pipefail
cd "$(dirname "$0")/.."
build="${NOTARA_BUILD_DIR:-build}"
case ${1:-} in
  "")
    # The benchmarks have a tree of their own (bench/run_all.sh).
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${NOTARA_BUILD_TYPE:-RelWithDebInfo}" \
      -DNOTARA_BUILD_BENCH=OFF -DNOTARA_BUILD_TESTS=ON >/dev/null
    cmake --build "$build"
    ;;
  program)
    # A tree the tests were configured in keeps them.
    tests=()
    [[ -f $build/CMakeCache.txt ]] || tests=(-DNOTARA_BUILD_TESTS=OFF)
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${NOTARA_BUILD_TYPE:-RelWithDebInfo}" \
      -DNOTARA_BUILD_BENCH=OFF "${tests[@]}" >/dev/null
    cmake --build "$build" --target Notara notara_sound_module
    ;;
  *)
    echo "usage: scripts/build.sh [program]" >&2
    exit 2
    ;;
esac
