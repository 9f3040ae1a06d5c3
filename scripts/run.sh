#!/usr/bin/env bash
# Sets up a fresh machine with what building and running take, builds Notara
# and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh program
exec "${NOTARA_BUILD_DIR:-build}/Notara"
