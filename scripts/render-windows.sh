#!/usr/bin/env bash
# Draws every window of the program, filled with sample data, into PNG files (offscreen).
# Usage: scripts/render-windows.sh [output folder] [name filter]
# Default output: <build folder>/window-renderings. BUILD_DIR selects the build folder.
set -euo pipefail
[[ "${1:-}" == -h || "${1:-}" == --help ]] && { sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; exit 0; }
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
OUT_DIR=${1:-$BUILD_DIR/window-renderings}
if [ ! -f "$BUILD_DIR/build.ninja" ] && [ ! -f "$BUILD_DIR/Makefile" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja
fi
cmake --build "$BUILD_DIR" --target render_windows qyn_skin_assets
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bin/render_windows" "$OUT_DIR" "${2:-}"
echo "Renderings in $OUT_DIR"
