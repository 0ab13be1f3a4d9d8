#!/usr/bin/env bash
# Builds the libFuzzer targets with clang 16 (ASan and UBSan on) into build-fuzz/ and runs
# each for the given number of seconds (default 60), seeded from fuzz/seeds/<target> where that
# folder exists and from files the tools make (a G4 TIFF, a colour TIFF, a PDF). Each run's
# whole output is kept in build-fuzz/logs/<target>.log; its last coverage line and final
# statistics are shown. Findings (crash-, leak-, oom-, timeout- files) are written to
# build-fuzz/findings/<target>/. The script exits 0 only when every target ran to its end and
# none found anything. With --build-only (as CI runs it) the targets are built and not run.
# Usage: scripts/run-fuzzers.sh [seconds | --build-only]
set -euo pipefail
[[ "${1:-}" == -h || "${1:-}" == --help ]] && { sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0; }
cd "$(dirname "$0")/.."
build_only=false
if [[ "${1:-}" == --build-only ]]; then
    build_only=true
    set -- 60
fi
seconds=${1:-60}
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "run-fuzzers.sh: the time is a number of seconds, not '$seconds' (see --help)" >&2; exit 2; }
scripts/install-deps.sh
for p in clang-16 libclang-rt-16-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
        { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$p"; }
done
BUILD_DIR=${BUILD_DIR:-build-fuzz}
targets=(fuzz_json fuzz_workspace_files fuzz_settings fuzz_server_replies fuzz_images)
CC=clang-16 CXX=clang++-16 cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFOLIANTA_FUZZ=ON >/dev/null
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"
if $build_only; then
    echo "fuzzing: ${#targets[@]} targets built"
    exit 0
fi

# Image seeds: made here rather than kept as binaries in the tree (first byte 0: TIFF, 1: PDF).
images="$BUILD_DIR/generated-seeds/images"
mkdir -p "$images"
tmp=$(mktemp -d)
convert -size 64x48 xc:white -fill black -draw 'rectangle 8,8 40,30' -monochrome \
    -compress Group4 "$tmp/g4.tif"
convert -size 32x24 gradient:red-blue -compress JPEG "$tmp/jpeg.tif"
gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile="$tmp/a.pdf" \
    -c "newpath 10 10 moveto 50 50 lineto stroke showpage"
for f in g4.tif jpeg.tif; do { printf '\x00'; cat "$tmp/$f"; } > "$images/$f"; done
{ printf '\x01'; cat "$tmp/a.pdf"; } > "$images/a.pdf"
rm -rf "$tmp"

# intercept_tls_get_addr=0: clang 16's runtime misreads a dynamic TLS block as the sanitized
# tests' runtime does, and its leak check can die on it (see scripts/run-sanitized-tests.sh).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen
mkdir -p "$BUILD_DIR/logs"
failed=()
for t in "${targets[@]}"; do
    name=${t#fuzz_}
    corpus="$BUILD_DIR/corpus/$name"
    findings="$BUILD_DIR/findings/$name"
    log="$BUILD_DIR/logs/$name.log"
    # Findings of earlier runs are not this run's.
    rm -rf "$findings"
    mkdir -p "$corpus" "$findings"
    seeds=()
    for folder in "fuzz/seeds/$name" "$BUILD_DIR/generated-seeds/$name"; do
        [ -d "$folder" ] && seeds+=("$folder")
    done
    echo "== $t for ${seconds}s (seeds: ${seeds[*]:-none}; log: $log)"
    rc=0
    "$BUILD_DIR/bin/$t" "$corpus" "${seeds[@]}" -max_total_time="$seconds" -rss_limit_mb=4096 \
        -max_len=262144 -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1 || rc=$?
    grep -E '^#[0-9]+.*cov:' "$log" | tail -n 1 || true
    grep -E '^(Done [0-9]+ runs|stat::)' "$log" || true
    found=$(find "$findings" -type f | wc -l)
    if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ] || ! grep -qE '^Done [0-9]+ runs' "$log"; then
        echo "!! $t: exit status $rc, $found finding(s); see $log"
        tail -n 30 "$log"
        failed+=("$t")
    fi
done
if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzzing failed: ${failed[*]}"
    exit 1
fi
echo "fuzzing: ${#targets[@]} targets ran ${seconds}s each, nothing found"
