#!/usr/bin/env bash
# `velmora-cli record` against the virtual sensor in Auto-output, beside the platform's
# floor:   bench/cli_record.sh [SECONDS] [RATE]        (defaults: 600 s at 1000 frames/s)
# velmora-cli records one virtual sensor (Modbus03 "VT5300") and velmora-floor (a bare Qt
# window that only reads a serial stream, bench/floor_reader.cpp) reads another at the same
# rate, in the same run. After a warm-up, each process's utime + stime over the same interval gives
# its share of one core, and velmora-cli's resident memory is read at the start and the end
# of it. At the end the sensor is frozen at rest (every frame its log names is on the line),
# velmora-cli gets SIGTERM, and the rows of the CSV files are compared with the frames in
# the sensor's log.
set -euo pipefail
seconds=${1:-600} rate=${2:-1000}
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/stage/bin"
warmup=4
source "$root/bench/freeze_sim.sh"
source "$root/bench/bench_tree.sh"

build_floor

bench_work
rss_kb() { awk '/^VmRSS/{print $2}' "/proc/$1/status"; }

start_sensor "$work/sensor" "$rate" "$work/sensor.log"
sim=$!
pids+=($sim)
start_sensor "$work/floor-sensor" "$rate" "$work/floor-sensor.log"
pids+=($!)
"$bin/velmora-cli" record --port "$work/sensor" --protocol Modbus03 --model VT5300 \
  --out "$work/data" 2>"$work/cli.err" &
cli=$!
pids+=($cli)
QT_QPA_PLATFORM=offscreen "$floor_program" "$work/floor-sensor" \
  $(((seconds + warmup + 5) * 1000)) >"$work/floor.out" 2>&1 &
floor=$!
pids+=($floor)

sleep "$warmup"
c0=$(cpu_ticks "$cli") f0=$(cpu_ticks "$floor") rss0=$(rss_kb "$cli")
sleep "$seconds"
c1=$(cpu_ticks "$cli") f1=$(cpu_ticks "$floor") rss1=$(rss_kb "$cli")
hwm=$(awk '/^VmHWM/{print $2}' "/proc/$cli/status")

freeze_sim "$sim"
sleep 1
kill -TERM "$cli"
code=0
wait "$cli" || code=$?
kill -CONT "$sim"

tx=$(grep -c '^tx ' "$work/sensor.log" || true)
late=$(awk '/^late /{s+=$2} END{print s+0}' "$work/sensor.log")
overflow=$(awk '/^overflow /{s+=$2} END{print s+0}' "$work/sensor.log")
rows=0 headers=0 files=0
for f in "$work"/data/*.csv; do
  [[ -e $f ]] || continue
  files=$((files + 1))
  h=$(grep -c '^xAcc' "$f" || true)
  headers=$((headers + h)); rows=$((rows + $(wc -l <"$f") - h))
done
clk=$(getconf CLK_TCK)
awk -v c=$((c1 - c0)) -v f=$((f1 - f0)) -v clk="$clk" -v s="$seconds" -v rate="$rate" \
    -v rss0="$rss0" -v rss1="$rss1" -v hwm="$hwm" 'BEGIN {
  cli = 100 * c / (clk * s); floor = 100 * f / (clk * s)
  printf "%d s at %d frames/s: velmora-cli %.2f %% of one core, floor %.2f %%; RSS %.1f MB -> %.1f MB (peak %.1f MB)\n",
         s, rate, cli, floor, rss0 / 1024, rss1 / 1024, hwm / 1024
}'
echo "frames sent $tx, rows recorded $rows, lost $((tx - rows)); files $files, header lines $headers; sensor late $late, overflow $overflow; exit $code"
tail -n 1 "$work/cli.err"
