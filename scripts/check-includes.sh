#!/usr/bin/env bash
# Fails when a program file includes a header of a folder its library does not
# link: each folder sees itself and the layers below it, never one above or
# beside it. A header named without a folder is the including file's own
# folder's. The tests and the benchmarks may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

ui_below="base settings check spell widgets"
declare -A sees=(
    [base]="base"
    [settings]="base settings"
    [check]="base check"
    [spell]="base spell"
    [widgets]="widgets"
    [ui/dialogs]="$ui_below ui/dialogs"
    [ui/side]="$ui_below ui/dialogs ui/side"
    [ui/main]="$ui_below ui/dialogs ui/side ui/main"
    [app]="$ui_below ui/dialogs ui/side ui/main app"
    [tools]="base check spell tools"
)

status=0
for folder in "${!sees[@]}"; do
    while IFS= read -r hit; do
        file=${hit%%:*}
        rest=${hit#*:}
        line=${rest%%:*}
        header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"${rest#*:}")
        [[ $header == */* ]] || continue
        allowed=0
        for below in ${sees[$folder]}; do
            [[ $header == "$below"/* ]] && allowed=1
        done
        if ((!allowed)); then
            echo "$file:$line: $folder may not include \"$header\""
            status=1
        fi
    done < <(git ls-files -z -- "$folder/*.cpp" "$folder/*.h" |
        xargs -0 -r grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' || true)
done
# A folder of program code that the table does not name is not checked at all.
for folder in $(git ls-files -- '*.cpp' '*.h' | sed -E 's#/[^/]*$##' | sort -u); do
    case $folder in tests | tests/* | bench | bench/*) continue ;; esac
    known=0
    for named in "${!sees[@]}"; do
        [[ $folder == "$named" || $folder == "$named"/* ]] && known=1
    done
    if ((!known)); then
        echo "$folder: not in the table of what each folder may include"
        status=1
    fi
done
exit $status
