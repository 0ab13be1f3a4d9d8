#!/bin/sh
# Stands in for Ghostscript in tests. FAKE_GS_MODE chooses the behaviour:
#   ok (default): writes "fake" to the output file and exits 0
#   fail: exits 1 without output      nooutput: exits 0 without output
#   hang: never ends on its own       crash: kills itself
# Every argument is appended, one per line, to FAKE_GS_LOG when it is set.
out=""
for arg in "$@"; do
    case "$arg" in
        -sOutputFile=-) out=/dev/stdout ;;
        -sOutputFile=*) out="${arg#-sOutputFile=}" ;;
    esac
    if [ -n "$FAKE_GS_LOG" ]; then printf '%s\n' "$arg" >> "$FAKE_GS_LOG"; fi
done
if [ -n "$FAKE_GS_LOG" ]; then printf '%s\n' "--end--" >> "$FAKE_GS_LOG"; fi
case "${FAKE_GS_MODE:-ok}" in
    fail) echo "fake failure" >&2; exit 1 ;;
    nooutput) exit 0 ;;
    hang) if [ -n "$out" ]; then echo partial > "$out"; fi; exec sleep 60 ;;
    crash) kill -9 $$ ;;
esac
# Ghostscript reads "%%" in the output name as one "%".
printf 'fake\n' > "$(printf '%s' "$out" | sed 's/%%/%/g')"
exit 0
