#!/usr/bin/env bash
# Whole-process load cost: `qbtool info` of one and of five full bases against
# `cat` of the same files, as ratios measured in this one run.
# Run: bench/qbtool_info.sh [QBTOOL] [RUNS]   (QBTOOL: build/release/tools/qbtool)
set -euo pipefail

qbtool=${1:-build/release/tools/qbtool}
runs=${2:-21}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
base="$dir/full.qb0"
"$qbtool" sample "$base" 30000 >/dev/null
five=("$base" "$base" "$base" "$base" "$base")

. "$(dirname "$0")/timing.sh"

cat1=$(median_us cat "$base")
cat5=$(median_us cat "${five[@]}")
info1=$(median_us "$qbtool" info "$base")
info5=$(median_us "$qbtool" info "${five[@]}")

echo "base: $(stat -c %s "$base") bytes; medians of $runs runs (microseconds)"
echo "cat 1: $cat1   cat 5: $cat5   qbtool info 1: $info1   qbtool info 5: $info5"
echo "fresh qbtool info / cat:            $(ratio "$info1" "$cat1")×  (target ≤ 8×, stretch 5×)"
echo "one more load / one more cat:       $(ratio $((info5 - info1)) $((cat5 - cat1)))×  (target ≤ 12×)"
echo "qbtool info of five / cat of five:  $(ratio "$info5" "$cat5")×"
