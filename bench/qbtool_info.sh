#!/usr/bin/env bash
# Whole-process load cost: `qbtool info` against `cat` of the same files, as
# ratios measured in this one run, for three shapes: a full base of short
# questions (and five of it), 3000 questions of about 30 KB, and a small base.
# The commands take turns, so that a busy moment of the machine weighs on all.
# Run: bench/qbtool_info.sh [QBTOOL] [RUNS]   (QBTOOL: build/release/tools/qbtool)
set -euo pipefail

qbtool=${1:-build/release/tools/qbtool}
runs=${2:-21}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
base="$dir/full.qb0"
"$qbtool" sample "$base" 30000 >/dev/null
five=("$base" "$base" "$base" "$base" "$base")
small="$dir/small.qb0"
"$qbtool" sample "$small" 300 >/dev/null
long="$dir/long.qb0"
/usr/bin/python3 - "$dir/long.json" <<'PY'
import json, sys
text = "о «Мастере и Маргарите» Булгакова, 1940 год; " * 340
questions = [[f"Вопрос {n}: " + text[:15000], "Булгаков", "Пастернак", "Набоков", "Ильф"]
             for n in range(1, 3001)]
with open(sys.argv[1], "w", encoding="utf-8") as out:
    json.dump({"count": "3000", "questions": questions}, out, ensure_ascii=False)
PY
"$qbtool" import "$dir/long.json" "$long" >/dev/null

. "$(dirname "$0")/timing.sh"
commands=(
    "cat $base"
    "cat ${five[*]}"
    "$qbtool info $base"
    "$qbtool info ${five[*]}"
    "cat $long"
    "$qbtool info $long"
    "cat $small"
    "$qbtool info $small"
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
echo "3000 questions of 30 KB, $(stat -c %s "$long") bytes: cat $(median_us_of 4), qbtool info $(median_us_of 5): $(ratio "$(median_us_of 5)" "$(median_us_of 4)")×"
echo "300 questions, $(stat -c %s "$small") bytes: cat $(median_us_of 6), qbtool info $(median_us_of 7): $(ratio "$(median_us_of 7)" "$(median_us_of 6)")×"
