#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer
# into build-sanitize/ (or $BUILD_DIR) and runs every test with all three; extra arguments go
# to ctest. Third-party leaks are suppressed by tests/sanitizers/lsan.supp, each with its
# reason. JOBS sets the parallelism (default: the number of cores).
# Usage: scripts/run-sanitized-tests.sh [ctest arguments]
set -euo pipefail
[[ "${1:-}" == -h || "${1:-}" == --help ]] && { sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0; }
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build-sanitize}
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFOLIANTA_SANITIZE=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$jobs"
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
# For a leak stack through libcurl or SANE (no frame pointers), add fast_unwind_on_malloc=0:
# exact, but too slow for the web engine's tests.
# Qt WebEngine Core frees some of its objects with a sized delete of another size, a mismatch
# of its own that AddressSanitizer reports in every program showing a web page.
# verify_asan_link_order=0: the module shim below is preloaded ahead of the sanitizer's runtime.
# intercept_tls_get_addr=0: the runtime's __tls_get_addr interceptor takes a dynamic TLS block
# that lands 16 bytes past a page boundary for an old C library's, and reads its range from the
# allocator's header before it; the leak check then dies scanning that range at the end of a
# run that did its work (tests/sanitizers/DynamicTlsAtExit.cpp). Without the interceptor the
# blocks are still scanned, reached through each thread's descriptor.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_odr_violation=0:new_delete_type_mismatch=0:verify_asan_link_order=0:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# sane_exit() unloads the scanner drivers before the leak check, which could then neither name
# nor suppress what they leaked (the test device's reader thread, among others). The shim,
# preloaded into every process of the run, makes unloading a module a no-op, so that the
# scanning and window tests run with the leak check like every other.
shim="$PWD/$BUILD_DIR/lib/libkeep_modules_loaded.so"
[ -f "$shim" ] || { echo "missing $shim" >&2; exit 1; }
export LD_PRELOAD="$shim${LD_PRELOAD:+:$LD_PRELOAD}"
# Test discovery runs each program once to list its cases; listing is no test of leaks.
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --test-dir "$BUILD_DIR" -N "$@" >/dev/null
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$jobs" --timeout 1200 "$@"
