#!/usr/bin/env bash
# The folders' include arrows run one way, down:
#   app/shell → app/importsend → app/acquire → scanning, server → workspace → foundation
# (the program's frame and main window, above the send flow, above the document model). Any
# folder may use platform/, which uses none of them; scanning/ and server/ stand side by side and
# leave each other alone. Every include that runs the other way is listed with its file and line
# and the check fails. The known exceptions below pass; one that is gone must leave the list.
# Usage: IncludeArrows.sh [repository root]
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root" || exit 2

# "file -> included path" as written in the file.
known=(
    # The scan configuration window shows the shop button from the environment file.
    "scanning/gui/f_Config.cpp -> server/EnvironmentManager.h"
)

# The folder of path $1 into $2 (app/ counts by its sub-folders; empty: no checked folder) and
# its height into $3 (platform is under everything). No subshells: there are thousands of includes.
place() {
    local -n folder=$2 height=$3
    case $1 in
    app/*/*) folder=${1#app/}; folder=app/${folder%%/*} ;;
    foundation/* | workspace/* | server/* | scanning/* | platform/*) folder=${1%%/*} ;;
    *) folder="" ;;
    esac
    case $folder in
    platform) height=0 ;;
    foundation) height=1 ;;
    workspace) height=2 ;;
    server | scanning) height=3 ;;
    app/acquire) height=4 ;;
    app/importsend) height=5 ;;
    app/shell) height=6 ;;
    *) height=-1 ;;
    esac
}

declare -A is_known=() seen_known=()
for k in "${known[@]}"; do
    is_known[$k]=1
done
wrong=()
include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"]'
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    [[ ${rest#*:} =~ $include_re ]] || continue
    target=${BASH_REMATCH[1]}
    if [[ $target == ../* || $target == */../* ]]; then
        wrong+=("$file:$line: includes $target (a relative path out of its folder hides the arrow)")
        continue
    fi
    place "$file" from from_height
    place "$target" to to_height
    [[ -z $from || -z $to || $from == "$to" ]] && continue
    [[ $from != platform ]] && ((from_height > to_height)) && continue
    arrow="$file -> $target"
    if [[ -n ${is_known[$arrow]:-} ]]; then
        seen_known[$arrow]=1
    else
        wrong+=("$file:$line: includes $target ($from may not use $to)")
    fi
done < <(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' \
    --include='*.c' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' \
    foundation workspace server scanning platform app 2>/dev/null | LC_ALL=C sort -t: -k1,1 -k2,2n)

failed=0
if ((${#wrong[@]})); then
    echo "FAIL: includes against the layout (app/shell → app/importsend → app/acquire →"
    echo "scanning, server → workspace → foundation; platform uses none):"
    printf '  %s\n' "${wrong[@]}"
    failed=1
fi
for k in "${known[@]}"; do
    if [[ -z ${seen_known[$k]:-} ]]; then
        echo "FAIL: the known exception \"$k\" is gone: remove it from the list in $0"
        failed=1
    fi
done
exit $failed
