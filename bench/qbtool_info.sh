#!/usr/bin/env bash
# Whole-process load cost: `qbtool info` of one and of five full bases against
# `cat` of the same files, as ratios measured in this one run. The four
# commands take turns, so that a busy moment of the machine weighs on all.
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
commands=(
    "cat $base"
    "cat ${five[*]}"
    "$qbtool info $base"
    "$qbtool info ${five[*]}"
)
declare -a times
# One warm-up run each, then the timed rounds.
for command in "${commands[@]}"; do $command >/dev/null; done
for ((i = 0; i < runs; i++)); do
    for c in "${!commands[@]}"; do
        start=$(date +%s%N)
        ${commands[$c]} >/dev/null
        end=$(date +%s%N)
        times[$c]+="$(((end - start) / 1000)) "
    done
done

# Median wall time of command c in microseconds.
median_us_of() { tr ' ' '\n' <<<"${times[$1]}" | grep . | sort -n | sed -n "$((runs / 2 + 1))p"; }

cat1=$(median_us_of 0)
cat5=$(median_us_of 1)
info1=$(median_us_of 2)
info5=$(median_us_of 3)

verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g ? "ok" : "MISSED") }'; }
fresh=$(ratio "$info1" "$cat1")
more=$(ratio $((info5 - info1)) $((cat5 - cat1)))
# The fresh load's goal depends on how busy the machine is: say how busy it was.
echo "base: $(stat -c %s "$base") bytes; medians of $runs runs (microseconds); load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo "cat 1: $cat1   cat 5: $cat5   qbtool info 1: $info1   qbtool info 5: $info5"
echo "fresh qbtool info / cat:            ${fresh}×  (target ≤ 4× on a quiet machine: $(verdict "$fresh" 4); ≤ 6× with every core busy: $(verdict "$fresh" 6))"
echo "one more load / one more cat:       ${more}×  (target ≤ 12×: $(verdict "$more" 12))"
echo "qbtool info of five / cat of five:  $(ratio "$info5" "$cat5")×"
