#!/usr/bin/env bash
# The window killed (SIGKILL) at random moments while it records from the virtual sensor:
#   bench/kill_run.sh RUNS RATE [WORKDIR]
# Each run records for 3 to 9 s (chosen at random) and is then killed without warning.
# Prints per run the frames the sensor sent, the rows in the files, the rows lost (those
# still in memory at the kill) and the torn rows (a last line without its CR LF, or a line
# without its 23 fields); at the end the most rows lost and the torn rows of all runs.
# Exit code 1 when a row is torn.
set -euo pipefail
runs=${1:?usage: bench/kill_run.sh RUNS RATE [WORKDIR]}
rate=${2:?usage: bench/kill_run.sh RUNS RATE [WORKDIR]}
root=$(cd "$(dirname "$0")/.." && pwd)
base=${3:-/tmp/velmora-kill-$$}
source "$root/bench/freeze_sim.sh"
source "$root/bench/bench_tree.sh"
bin="$root/build/stage/bin"
for program in velmora velmora-sim; do
  [[ -x "$bin/$program" ]] || { echo "kill_run: $bin/$program missing: build first" >&2; exit 2; }
done

most_lost=0 all_torn=0
for ((run = 1; run <= runs; run++)); do
  work="$base/$run"
  rm -rf "$work"
  link="$work/sensor"
  bench_tree "$work" "$link"
  start_sensor "$link" "$rate" "$work/sim.log"
  sim=$!
  (cd "$work/bin" && QT_QPA_PLATFORM=offscreen exec "$bin/velmora" --record-after 0 \
    >"$work/velmora.out" 2>&1) &
  tool=$!
  sleep "$((3 + RANDOM % 7)).$((RANDOM % 1000))"
  kill -KILL "$tool"
  wait "$tool" 2>/dev/null || true
  # The sensor sends nothing once its peer is gone; what it logged is what was sent.
  sleep 0.5
  kill -TERM "$sim"; wait "$sim" || true
  tx=$(grep -c '^tx ' "$work/sim.log" || true)
  read -r rows torn < <(awk '
    BEGIN { RS = "\n"; rows = 0; torn = 0 }
    FNR == 1 && NR > 1 { if (last_open) torn++ }
    { line = $0; last_open = 0
      if (substr(line, length(line), 1) != "\r") { last_open = 1; next }
      if (line ~ /^xAcc/) next
      if (gsub(/,/, ",", line) != 22) torn++
      rows++ }
    END { if (last_open) torn++; print rows, torn }' "$work"/data/*.csv)
  lost=$((tx - rows))
  echo "run $run: sent $tx, rows $rows, lost $lost, torn $torn, files $(ls "$work"/data | wc -l)"
  ((lost > most_lost)) && most_lost=$lost
  all_torn=$((all_torn + torn))
done
echo "kill -9 x $runs at $rate frames/s: rows lost at most $most_lost, torn rows $all_torn"
[[ ${KILL_KEEP:-0} == 1 ]] || rm -rf "$base"
[[ $all_torn == 0 ]]
