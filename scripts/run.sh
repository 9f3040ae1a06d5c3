#!/usr/bin/env bash
# Sets up a fresh machine, builds Notara and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec "${NOTARA_BUILD_DIR:-build}/Notara"
