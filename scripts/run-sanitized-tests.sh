#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer
# into build-sanitize/ (or $BUILD_DIR) and runs every test; extra arguments go to ctest.
# Third-party leaks are suppressed by tests/sanitizers/lsan.supp, each with its reason.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build-sanitize}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFOLIANTA_SANITIZE=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
# For a leak stack through libcurl or SANE (no frame pointers), add fast_unwind_on_malloc=0:
# exact, but too slow for the web engine's tests.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_odr_violation=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# SANE's test device leaks its reader thread's buffers, and sane_exit() unloads it before the
# leak check, so those stacks have no module to suppress by: the tests that scan run in a
# second pass with AddressSanitizer and UndefinedBehaviorSanitizer but without the leak check.
scanning='ScanEngine|Scanner|Scan[A-Z]|Feeder|Sane'
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 1200 -E "$scanning" "$@" ||
    status=1
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 1200 -R "$scanning" "$@" ||
    status=1
exit $status
