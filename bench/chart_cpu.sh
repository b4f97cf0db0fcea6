#!/usr/bin/env bash
# CPU share and peak memory of the window with live charts, beside the platform's floor:
#   bench/chart_cpu.sh [SECONDS] [RATE]        (defaults: 60 s at 1000 frames/s)
# Under one Xvfb screen, velmora reads one virtual sensor and velmora-floor (a bare Qt
# window that only reads a serial stream, bench/floor_reader.cpp) reads another at the same
# rate, in the same run. Two phases: the time view (waveforms every 300 ms), then the
# spectrum view (spectra every 500 ms). Each process's utime + stime over the same interval,
# after a warm-up, gives its share of one core; VmHWM gives velmora's peak resident memory.
set -euo pipefail
seconds=${1:-60} rate=${2:-1000}
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/stage/bin"
warmup=4
source "$root/bench/bench_tree.sh"

build_floor

bench_work
start_xvfb

run_phase() {  # run_phase NAME [velmora options...]
  local name=$1
  shift
  local tree="$work/$name"
  bench_tree "$tree" "$tree/sensor"
  start_sensor "$tree/sensor" "$rate" "$tree/sim.log"
  pids+=($!)
  start_sensor "$tree/floor-sensor" "$rate" "$tree/floor-sim.log"
  pids+=($!)
  local total_ms=$(((seconds + warmup + 2) * 1000))
  (cd "$tree/bin" && exec "$bin/velmora" --quit-after "$total_ms" "$@" >"$tree/velmora.out" 2>&1) &
  local tool=$!
  pids+=($tool)
  "$floor_program" "$tree/floor-sensor" "$total_ms" >"$tree/floor.out" 2>&1 &
  local floor=$!
  pids+=($floor)
  sleep "$warmup"
  local t0 f0 t1 f1 hwm clk
  t0=$(cpu_ticks "$tool")
  f0=$(cpu_ticks "$floor")
  sleep "$seconds"
  t1=$(cpu_ticks "$tool")
  f1=$(cpu_ticks "$floor")
  hwm=$(awk '/^VmHWM/{print $2}' "/proc/$tool/status")
  clk=$(getconf CLK_TCK)
  wait "$tool" || true
  wait "$floor" || true
  awk -v name="$name" -v t=$((t1 - t0)) -v f=$((f1 - f0)) -v clk="$clk" -v s="$seconds" \
      -v hwm="$hwm" -v rate="$rate" 'BEGIN {
    tool = 100 * t / (clk * s); floor = 100 * f / (clk * s)
    printf "%-10s %5d frames/s  velmora %5.2f %%  floor %5.2f %%  ratio %4.2f  peak RSS %5.1f MB\n",
           name, rate, tool, floor, (floor > 0 ? tool / floor : 0), hwm / 1024
  }'
}

echo "$seconds s per phase after a ${warmup} s warm-up; CPU as a share of one core"
run_phase waveforms
run_phase spectrum --spectrum-after 500
