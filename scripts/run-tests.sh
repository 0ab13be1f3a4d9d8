#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test.
# Extra arguments go to ctest (e.g. -L workspace to run one subsystem).
# Exits with ctest's status: non-zero when a test fails or cannot run.
# Usage: scripts/run-tests.sh [ctest arguments]
set -euo pipefail
[[ "${1:-}" == -h || "${1:-}" == --help ]] && { sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0; }
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
# Qt WebEngine refuses to start as root unless its sandbox is off (CI and containers only).
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
# Nothing is printed after ctest: its summary line ends the output.
exec ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 600 "$@"
