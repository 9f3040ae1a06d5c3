#!/usr/bin/env bash
# Configures and builds Notara into build/ (or $NOTARA_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${NOTARA_BUILD_DIR:-build}"
# The benchmarks have a tree of their own (bench/run_all.sh).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${NOTARA_BUILD_TYPE:-RelWithDebInfo}" -DNOTARA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build"
