#!/usr/bin/env bash
# What judging the machine's condition costs the window: bench/condition_cpu.sh [SECONDS] [RATE]
# (defaults: 60 s at 1000 frames/s). Under one Xvfb screen two windows read a virtual sensor
# each at the same rate over the same interval, one with the condition off ([Condition]
# ENABLED=0), one with it on (severity every second, the trend written to trend.sqlite).
# Each window's utime + stime over that interval, after a warm-up, gives its share of one
# core; the difference is the condition's cost. The two are then run again with their places
# swapped (started in the other order), and both rounds are printed.
set -euo pipefail
seconds=${1:-60} rate=${2:-1000}
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/stage/bin"
warmup=6
source "$root/bench/bench_tree.sh"

bench_work
start_xvfb

start_window() {  # start_window TREE ENABLED: sets $window_pid
  local tree=$1 enabled=$2
  bench_tree "$tree" "$tree/sensor" "[Condition]
ENABLED=$enabled"
  start_sensor "$tree/sensor" "$rate" "$tree/sim.log" --signal "x=50:0.2,y=80:0.1,z=120:0.05"
  pids+=($!)
  (cd "$tree/bin" && exec "$bin/velmora" --quit-after $(((seconds + warmup + 2) * 1000)) \
    >"$tree/velmora.out" 2>&1) &
  window_pid=$!
  pids+=($window_pid)
}

round() {  # round NAME FIRST SECOND (ENABLED values, started in that order)
  local name=$1
  start_window "$work/$name-a" "$2"
  local a=$window_pid
  start_window "$work/$name-b" "$3"
  local b=$window_pid
  sleep "$warmup"
  local a0 b0 a1 b1 clk
  a0=$(cpu_ticks "$a")
  b0=$(cpu_ticks "$b")
  sleep "$seconds"
  a1=$(cpu_ticks "$a")
  b1=$(cpu_ticks "$b")
  clk=$(getconf CLK_TCK)
  wait "$a" || true
  wait "$b" || true
  local on off trend
  if [[ $2 == 1 ]]; then
    on=$((a1 - a0)) off=$((b1 - b0)) trend="$work/$name-a/data/trend.sqlite"
  else
    on=$((b1 - b0)) off=$((a1 - a0)) trend="$work/$name-b/data/trend.sqlite"
  fi
  awk -v name="$name" -v on="$on" -v off="$off" -v clk="$clk" -v s="$seconds" -v rate="$rate" 'BEGIN {
    con = 100 * on / (clk * s); coff = 100 * off / (clk * s)
    printf "%-8s %5d frames/s  condition on %5.2f %%  off %5.2f %%  cost %+5.2f points\n",
           name, rate, con, coff, con - coff
  }'
  if [[ -f $trend ]]; then
    echo "         the window with the condition on wrote trend.sqlite: $(du -k "$trend" | cut -f1) kB"
  else
    echo "         the window with the condition on wrote no trend.sqlite" >&2
  fi
}

echo "$seconds s after a ${warmup} s warm-up; CPU as a share of one core"
round first 1 0
round swapped 0 1
