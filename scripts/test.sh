#!/usr/bin/env bash
# Sets up a fresh machine, builds Notara and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
ctest --test-dir "${NOTARA_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
