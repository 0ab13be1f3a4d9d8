#!/usr/bin/env bash
# Configures and builds the whole tree into ./build (or $BUILD_DIR), build type
# $CMAKE_BUILD_TYPE (Check by default, as CI builds it: optimised, about twice as quick to
# compile as RelWithDebInfo, and kept free of warnings by CI). FOLIANTA_WERROR=ON (as CI sets it)
# makes every compiler warning an error.
# Usage: scripts/build.sh
set -euo pipefail
[[ "${1:-}" == -h || "${1:-}" == --help ]] && { sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0; }
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-Check} \
    -DFOLIANTA_WERROR=${FOLIANTA_WERROR:-OFF} >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
