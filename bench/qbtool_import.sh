#!/usr/bin/env bash
# CSV import of a full table as a whole process against Python's csv.reader
# merely reading the same file, as a ratio measured in this one run.
# Run: bench/qbtool_import.sh [QBTOOL] [RUNS]   (QBTOOL: build/release/tools/qbtool)
set -euo pipefail

qbtool=${1:-build/release/tools/qbtool}
runs=${2:-11}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$qbtool" sample "$dir/full.qb0" 30000 >/dev/null
"$qbtool" export "$dir/full.qb0" "$dir/full.csv"
reader='import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    rows = sum(1 for _ in csv.reader(f))
assert rows == 30000, rows'

. "$(dirname "$0")/timing.sh"

python=$(median_us python3 -c "$reader" "$dir/full.csv")
import=$(median_us "$qbtool" import "$dir/full.csv" "$dir/back.qb0")

echo "table: $(stat -c %s "$dir/full.csv") bytes, 30000 rows; medians of $runs runs (microseconds)"
echo "python3 csv.reader: $python   qbtool import: $import"
echo "qbtool import / csv.reader:  $(ratio "$import" "$python")×  (target ≤ 0.5×)"

# Memory: a table of 132 MB of short rows is refused at row 30001; what it
# takes stays near a table of 30000 rows, not near the file.
yes 'q,a,b,c,d' | head -c $((132 << 20)) >"$dir/short.csv" || true # yes ends on SIGPIPE
peak_kb() {
    /usr/bin/time -o "$dir/peak" -f %M "$@" >/dev/null 2>&1 || true
    tail -n 1 "$dir/peak" # after "Command exited with non-zero status" when refused
}
short=$(peak_kb "$qbtool" import "$dir/short.csv" "$dir/short.qb0")
full=$(peak_kb "$qbtool" import "$dir/full.csv" "$dir/back.qb0")
echo "peak memory: import of 132 MB of short rows $short KB, of the full table $full KB"
echo "short rows: peak / file size: $(ratio $((short << 10)) "$(stat -c %s "$dir/short.csv")")×"
