#!/usr/bin/env bash
# Reading a recording back: velmora's reader against pandas.read_csv(engine="c") on the
# same 40 MiB recording (made by the recorder's own row formatting), taken in turns:
#   bench/reader_speed.sh [RUNS] [MIB]
# Prints the median time of each (the read alone, the interpreter's start not counted),
# the ratio, and the reader's peak resident memory against the file's size.
set -euo pipefail
runs=${1:-7}
mib=${2:-40}
root=$(cd "$(dirname "$0")/.." && pwd)
bench="$root/build/stage/bin/velmora-reader-bench"
python=/usr/bin/python3
[[ -x $bench ]] || { echo "build first: $bench is missing" >&2; exit 1; }
"$python" -c "import pandas" 2>/dev/null || { echo "python3-pandas is missing (scripts/setup.sh)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file="$work/VT5300_20240305090702.csv"
"$bench" make "$file" "$mib"

for ((run = 0; run < runs; run++)); do
  "$bench" read "$file" >>"$work/reader.txt"
  "$python" - "$file" >>"$work/pandas.txt" <<'PY'
import sys, time
import pandas
start = time.perf_counter()
frame = pandas.read_csv(sys.argv[1], engine="c")
print(time.perf_counter() - start, len(frame))
PY
done

"$python" - "$work/reader.txt" "$work/pandas.txt" "$runs" <<'PY'
import statistics, sys
reader = [line.split() for line in open(sys.argv[1])]
pandas = [line.split() for line in open(sys.argv[2])]
ours = statistics.median(float(r[0]) for r in reader)
theirs = statistics.median(float(p[0]) for p in pandas)
rows, size = int(reader[0][1]), int(reader[0][2])
peak = max(int(r[3]) for r in reader)
assert all(int(p[1]) == rows for p in pandas), "pandas read another number of rows"
print(f"file: {size / 2**20:.1f} MiB, {rows} rows; median of {sys.argv[3]} runs each")
print(f"velmora reader: {ours:.3f} s   pandas.read_csv(engine='c'): {theirs:.3f} s   "
      f"ratio {theirs / ours:.1f}x")
print(f"reader peak resident memory: {peak / 2**20:.1f} MiB = {peak / size:.2f} x the file")
PY
