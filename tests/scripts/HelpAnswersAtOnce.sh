#!/usr/bin/env bash
# Every script of the repository answers --help at once: its usage, exit status 0, and nothing
# installed, configured, built or run meanwhile (run-fuzzers.sh built everything, then passed
# "--help" to libFuzzer as the time). Stand-ins for the tools a script would start record any
# call.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
for tool in cmake ctest ninja apt-get dpkg-query sudo clang-16 xvfb-run; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/called"\nexit 1\n' "$tool" "$fake" > "$fake/$tool"
    chmod +x "$fake/$tool"
done
failed=0
for script in "$root"/scripts/*.sh "$root"/.ci/run; do
    name=${script#"$root"/}
    for option in --help -h; do
        start=$(date +%s%N)
        output=$(cd "$fake" && PATH="$fake:$PATH" timeout 10 "$script" "$option" 2>&1)
        status=$?
        elapsed_ms=$((($(date +%s%N) - start) / 1000000))
        if [ "$status" -ne 0 ] || ! grep -q "^Usage: $name" <<<"$output"; then
            echo "FAIL $name $option: status $status, output: $output"
            failed=1
        elif [ -e "$fake/called" ]; then
            echo "FAIL $name $option ran: $(cat "$fake/called")"
            rm -f "$fake/called"
            failed=1
        elif [ "$elapsed_ms" -gt 5000 ]; then
            echo "FAIL $name $option took $elapsed_ms ms"
            failed=1
        fi
    done
done
# A time that is no number is refused before anything is built.
output=$(cd "$fake" && PATH="$fake:$PATH" timeout 10 "$root/scripts/run-fuzzers.sh" soon 2>&1)
if [ $? -ne 2 ] || [ -e "$fake/called" ]; then
    echo "FAIL run-fuzzers.sh soon: $output"
    failed=1
fi
exit $failed
