#!/usr/bin/env bash
# Sets up a fresh machine, builds Notara and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
ctest --test-dir "${NOTARA_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"

# cppcheck and clang-tidy on the project's own sources.
scripts/check.sh

# The whole suite again, end-to-end tests included, under AddressSanitizer
# (with leak detection) and UndefinedBehaviorSanitizer; the preset carries the
# sanitizers' options and suppressions.
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"

# Twenty seconds of each fuzz target on a copy of its seeds.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz -j "$(nproc)"
