#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the program and starts it.
# Extra arguments go to the program (e.g. -trace).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f app/main.cpp ]; then
    echo "Folianta is not runnable yet: its application shell (app/main.cpp) is still being" >&2
    echo "written. Run the tests with scripts/run-tests.sh meanwhile." >&2
    exit 1
fi
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
exec "$BUILD_DIR/bin/folianta" "$@"
