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
# Qt WebEngine Core frees some of its objects with a sized delete of another size, a mismatch
# of its own that AddressSanitizer reports in every program showing a web page.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_odr_violation=0:new_delete_type_mismatch=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# SANE's drivers leak (the test device's reader thread, among others) and sane_exit() unloads
# them before the leak check, so those stacks have no module to suppress by. Every program that
# can load a driver (the scanning and main window tests) runs with AddressSanitizer and
# UndefinedBehaviorSanitizer but without the leak check; the others with all three.
# The pass without the leak check comes first: it also lists every program's cases (test
# discovery runs each program once), which the leak check would stop for those programs.
status=0
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --test-dir "$BUILD_DIR" --output-on-failure \
    -j "$(nproc)" --timeout 1200 -LE 'foundation|workspace|server' "$@" || status=1
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 1200 \
    -L 'foundation|workspace|server' "$@" || status=1
exit $status
