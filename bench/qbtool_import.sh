#!/usr/bin/env bash
# CSV import of whole tables as a whole process against Debian's Python
# csv.reader merely reading the same file, as ratios measured in this one run,
# for three shapes: short rows, long questions, and every field quoted with
# delimiters and doubled quotes inside. The commands take turns, so that a
# busy moment of the machine weighs on all. Each import replaces the base the
# one before wrote, as importing a table again does.
# Run: bench/qbtool_import.sh [QBTOOL] [RUNS] [busy]   (QBTOOL: build/release/tools/qbtool)
# With "busy", every core is kept busy by a loop of its own while the commands run.
set -euo pipefail

qbtool=${1:-build/release/tools/qbtool}
runs=${2:-11}
busy=${3:-}
# Debian's own interpreter: a version manager's shim on PATH adds its start to every run.
python=/usr/bin/python3
dir=$(mktemp -d)
loops=()
trap '((${#loops[@]} == 0)) || kill "${loops[@]}"; rm -rf "$dir"' EXIT
"$qbtool" sample "$dir/sample.qb0" 30000 >/dev/null
"$qbtool" export "$dir/sample.qb0" "$dir/short.csv"

# The other shapes from the same questions: 3000 questions of about 2 KB, made
# of the sample's questions one after another; and all 30000 rows with every
# field quoted, a delimiter and a quoted word put into each.
"$python" - "$dir" <<'EOF'
import csv, sys
d = sys.argv[1]
with open(f"{d}/short.csv", newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f))
with open(f"{d}/long.csv", "w", newline="", encoding="utf-8-sig") as f:
    w = csv.writer(f, lineterminator="\r\n")
    at = 0
    for _ in range(3000):
        text = ""
        while len(text.encode()) < 2048:
            text += rows[at % len(rows)][0] + " "
            at += 1
        w.writerow([text.strip()] + rows[at % len(rows)][1:])
with open(f"{d}/quoted.csv", "w", newline="", encoding="utf-8-sig") as f:
    w = csv.writer(f, quoting=csv.QUOTE_ALL, lineterminator="\r\n")
    for r in rows:
        w.writerow([t[: len(t) // 2] + ', "так" ' + t[len(t) // 2 :] for t in r])
EOF

reader='import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    rows = sum(1 for _ in csv.reader(f))
assert rows == int(sys.argv[2]), rows'

. "$(dirname "$0")/timing.sh"

shapes=(short long quoted)
declare -A count=([short]=30000 [long]=3000 [quoted]=30000)
declare -A goal=([short]=0.7 [long]=0.7 [quoted]=0.7)
commands=()
for s in "${shapes[@]}"; do
    commands+=("$python -c $(printf %q "$reader") $dir/$s.csv ${count[$s]}")
    commands+=("$qbtool import $dir/$s.csv $dir/$s.qb0")
done
declare -a times
for command in "${commands[@]}"; do eval "$command" >/dev/null; done # warm-up
for s in "${shapes[@]}"; do
    # The import must give every row back.
    "$qbtool" info "$dir/$s.qb0" | grep -qx "Количество вопросов: ${count[$s]}" || {
        echo "import of $s.csv lost rows" >&2
        exit 1
    }
done
if [[ $busy == busy ]]; then
    for ((i = 0; i < $(nproc); i++)); do
        yes >/dev/null &
        loops+=($!)
    done
    sleep 2 # until the loops hold every core
fi
for ((i = 0; i < runs; i++)); do
    for c in "${!commands[@]}"; do
        start=$(date +%s%N)
        eval "${commands[$c]}" >/dev/null
        end=$(date +%s%N)
        times[$c]+="$(((end - start) / 1000)) "
    done
done
median_us_of() { tr ' ' '\n' <<<"${times[$1]}" | grep . | sort -n | sed -n "$((runs / 2 + 1))p"; }

echo "medians of $runs runs (microseconds)${busy:+, every core busy}; load average" \
    "$(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
if ((${#loops[@]} > 0)); then
    kill "${loops[@]}"
    loops=()
fi
for i in "${!shapes[@]}"; do
    s=${shapes[$i]}
    py=$(median_us_of $((2 * i)))
    import=$(median_us_of $((2 * i + 1)))
    r=$(ratio "$import" "$py")
    verdict=$(awk -v r="$r" -v g="${goal[$s]}" 'BEGIN { print (r <= g ? "ok" : "MISSED") }')
    printf '%-7s %9d bytes %6d rows   csv.reader %7d   qbtool import %7d   %s×  (target ≤ %s×: %s)\n' \
        "$s" "$(stat -c %s "$dir/$s.csv")" "${count[$s]}" "$py" "$import" "$r" "${goal[$s]}" "$verdict"
done

# Memory: a table of 132 MB of short rows is refused at row 30001; what it
# takes stays near a table of 30000 rows, not near the file.
yes 'q,a,b,c,d' | head -c $((132 << 20)) >"$dir/many.csv" || true # yes ends on SIGPIPE
peak_kb() {
    /usr/bin/time -o "$dir/peak" -f %M "$@" >/dev/null 2>&1 || true
    tail -n 1 "$dir/peak" # after "Command exited with non-zero status" when refused
}
many=$(peak_kb "$qbtool" import "$dir/many.csv" "$dir/many.qb0")
full=$(peak_kb "$qbtool" import "$dir/short.csv" "$dir/short.qb0")
echo "peak memory: import of 132 MB of short rows $many KB, of the full table $full KB"
echo "short rows: peak / file size: $(ratio $((many << 10)) "$(stat -c %s "$dir/many.csv")")×"
