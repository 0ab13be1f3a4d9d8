#!/usr/bin/env bash
# Runs one test case of a built test program many times, several copies at once, and counts
# the runs that hang (time-out) or fail: a check for races that a single run rarely shows.
#
# Usage: scripts/repeat-test.sh <program in build/bin> <gtest filter> [rounds=20] [copies=4] [seconds=25]
#   scripts/repeat-test.sh app_mainwindow_e2e '*ScannerMissingOrJammed*' 60
set -uo pipefail
[[ "${1:-}" == -h || "${1:-}" == --help ]] && { sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0; }
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0" >&2; exit 2; }
program=${BUILD_DIR:-build}/bin/$1
filter=$2
rounds=${3:-20}
copies=${4:-4}
seconds=${5:-25}
[ -x "$program" ] || { echo "no program $program (build first)" >&2; exit 2; }
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=0 hangs=0 fails=0
for ((r = 0; r < rounds; ++r)); do
    for ((c = 0; c < copies; ++c)); do
        (timeout "$seconds" "$program" --gtest_filter="$filter" >"$work/$c.log" 2>&1
         echo $? >"$work/$c.rc") &
    done
    wait
    for ((c = 0; c < copies; ++c)); do
        rc=$(cat "$work/$c.rc")
        runs=$((runs + 1))
        if [ "$rc" = 124 ]; then
            hangs=$((hangs + 1))
        elif [ "$rc" != 0 ]; then
            fails=$((fails + 1))
            kept=${TMPDIR:-/tmp}/repeat-test-failure-$runs.log
            cp "$work/$c.log" "$kept" && echo "failed: $kept"
        fi
    done
done
echo "runs=$runs hangs=$hangs fails=$fails"
[ "$hangs" -eq 0 ] && [ "$fails" -eq 0 ]
