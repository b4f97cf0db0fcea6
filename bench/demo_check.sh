#!/usr/bin/env bash
# The demo recording check: ./run.sh --demo records from the start, switches the unit to
# m/s2 after 4 s and presses Stop after 9 s; the virtual sensor is frozen (at rest) after
# 8 s so every frame it sent has been received. The newest CSV file of the demo's data
# folder (build/demo/data) must hold one row per frame in the sensor's log, with the m/s2 header where the
# unit was switched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/freeze_sim.sh"
log="${TMPDIR:-/tmp}/velmora-demo-sim.log"
before=$(date +%s)
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$root/run.sh" --demo --record-after 0 --unit-ms2-after 4000 --stop-record-after 9000 \
  --quit-after 10000 >"${TMPDIR:-/tmp}/velmora-demo-check.out" 2>&1 &
run=$!
tool='' sim=''
for _ in $(seq 1200); do
  sim=$(pgrep -P "$run" -x velmora-sim || true)
  tool=$(pgrep -P "$run" -x velmora || true)
  [[ -n $tool && -n $sim ]] && break
  sleep 0.1
done
[[ -n $tool && -n $sim ]] || { echo "demo did not start" >&2; exit 1; }
sleep 8
freeze_sim "$sim"
while kill -0 "$tool" 2>/dev/null; do sleep 0.1; done
sent=$(grep -c '^tx ' "$log" || true)
kill -CONT "$sim" || true
wait "$run" || true
file=$(ls -t "$root"/build/demo/data/*.csv | head -1)
[[ $(stat -c %Y "$file") -ge $before ]] || { echo "no new recording" >&2; exit 1; }
headers=$(grep -n '^xAcc' "$file" | cut -d: -f1,2 | cut -c1-30 | tr '\n' ' ')
lines=$(wc -l <"$file")
nheaders=$(grep -c '^xAcc' "$file")
rows=$((lines - nheaders))
echo "file=$file frames_sent=$sent rows=$rows lost=$((sent - rows)) header_lines=[$headers]"
