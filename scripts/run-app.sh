#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Folianta, starts the stand-in platform on
# 127.0.0.1 (HTTPS with a test certificate authority made at start, demo data), points the
# program at it (env.rest with the CA setting, in the program folder) and starts the program.
# Extra arguments go to the program (e.g. -trace). The stand-in stops when the program ends.
# Usage: scripts/run-app.sh [program arguments]
set -euo pipefail
[[ "${1:-}" == -h || "${1:-}" == --help ]] && { sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0; }
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
BIN="$(cd "$BUILD_DIR/bin" && pwd)"
RUN_DIR="$(mkdir -p "$BUILD_DIR/standin-run" && cd "$BUILD_DIR/standin-run" && pwd)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: start this from a desktop session (or under xvfb-run -a)." >&2
    exit 1
fi

rm -f "$RUN_DIR/standin.out"
"$BIN/folianta-standin" --https --work-dir "$RUN_DIR" --env-out "$RUN_DIR/env.rest" \
    --log "$RUN_DIR/requests.log" >"$RUN_DIR/standin.out" 2>"$RUN_DIR/standin.err" &
STANDIN_PID=$!
trap 'kill "$STANDIN_PID" 2>/dev/null || true' EXIT

# Wait (at most 20 s) for the stand-in to say it is ready.
for _ in $(seq 1 200); do
    grep -q '^READY' "$RUN_DIR/standin.out" 2>/dev/null && break
    if ! kill -0 "$STANDIN_PID" 2>/dev/null; then
        echo "The stand-in platform did not start:" >&2
        cat "$RUN_DIR/standin.err" >&2
        exit 1
    fi
    sleep 0.1
done
if ! grep -q '^READY' "$RUN_DIR/standin.out"; then
    echo "The stand-in platform did not get ready in time." >&2
    exit 1
fi
CA_FILE="$(sed -n 's/^CA=//p' "$RUN_DIR/standin.out")"
URL="$(sed -n 's/^URL=//p' "$RUN_DIR/standin.out")"

# The program folder's env.rest: the stand-in's addresses plus its certificate authority.
python3 - "$RUN_DIR/env.rest" "$CA_FILE" "$BIN/env.rest" <<'PY'
import json, sys
env = json.load(open(sys.argv[1], encoding="utf-8"))
env["env"]["ca_file"] = sys.argv[2]
with open(sys.argv[3], "w", encoding="utf-8") as out:
    json.dump(env, out, indent=2, ensure_ascii=False)
PY
echo "Stand-in platform at $URL (log: $RUN_DIR/requests.log)"

# Qt WebEngine refuses to start as root unless its sandbox is off (containers, CI only).
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
"$BIN/folianta" "$@"
