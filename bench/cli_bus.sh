#!/usr/bin/env bash
# velmora-cli record polling a bus of virtual sensors, against what the line allows:
#   bench/cli_bus.sh [SECONDS] [SENSORS] [BAUD...]   (defaults: 10 s, 8 sensors, 9600 115200 230400)
# At each baud rate velmora-sim puts SENSORS "VT5300" sensors (Modbus03, parity N, a 3 ms
# turnaround) on one pseudo-terminal and velmora-cli record polls them all for SECONDS. The
# rows recorded per second are the transactions the bus carried; the line allows
# 1 / T with T = (8 + 53) * 10 / baud + 2 * 3.5 * 10 / baud + 3 ms.
set -euo pipefail
seconds=${1:-10} sensors=${2:-8}
shift $(($# > 2 ? 2 : $#))
bauds=("$@")
((${#bauds[@]})) || bauds=(9600 115200 230400)
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/stage/bin"
work=$(mktemp -d)
sim=
cleanup() {
  [[ -n $sim ]] && kill -TERM "$sim" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

printf '%-8s %10s %12s %8s\n' baud "line (/s)" "carried (/s)" share
for baud in "${bauds[@]}"; do
  rm -rf "$work/data"
  "$bin/velmora-sim" --link "$work/bus" --protocol Modbus03 --model VT5300 --sensors "$sensors" \
    --baud "$baud" --log "$work/sim.log" &
  sim=$!
  for _ in $(seq 100); do [[ -e $work/bus ]] && break; sleep 0.05; done
  "$bin/velmora-cli" record --port "$work/bus" --baud "$baud" --protocol Modbus03 --model VT5300 \
    --address "1-$sensors" --out "$work/data" --duration "$seconds" >/dev/null 2>"$work/cli.err" || true
  kill -TERM "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
  sim=
  rows=$(awk '/ rows: /{for (i = 1; i <= NF; ++i) if ($(i + 1) == "rows:") s += $i} END{print s + 0}' "$work/cli.err")
  awk -v rows="$rows" -v s="$seconds" -v baud="$baud" 'BEGIN {
    t = (8 + 53) * 10 / baud + 2 * 3.5 * 10 / baud + 0.003
    printf "%-8d %10.1f %12.1f %7.1f%%\n", baud, 1 / t, rows / s, 100 * rows / s * t
  }'
done
