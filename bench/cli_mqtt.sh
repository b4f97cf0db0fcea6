#!/usr/bin/env bash
# What publishing every row to MQTT costs `velmora-cli record`:
#   bench/cli_mqtt.sh [SECONDS] [RATE] [OPTION...]   (defaults: 60 s at 1000 frames/s)
# Two velmora-cli record runs over the same interval, each on a virtual sensor of its own in
# Auto-output at RATE: one with `--mqtt` to a mosquitto broker started here on a free
# loopback port (every row, QoS 1) with a subscriber counting what arrives, one without.
# Each run's utime + stime over that interval, after a warm-up, gives its share of one core;
# the difference is publishing's cost. Then the two are run again with their places swapped.
# Further OPTIONs go to the run with --mqtt (e.g. --mqtt-qos 0, --mqtt-every second).
set -euo pipefail
seconds=${1:-60} rate=${2:-1000}
shift $(($# > 2 ? 2 : $#))
mqtt_options=("$@")
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/stage/bin"
warmup=4
source "$root/bench/bench_tree.sh"

bench_work

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/broker.conf" <<CONF
listener $port 127.0.0.1
allow_anonymous true
user $(id -un)
max_queued_messages 0
CONF
mosquitto -c "$work/broker.conf" >"$work/broker.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do mosquitto_sub -p "$port" -t '$SYS/#' -C 1 -W 1 >/dev/null 2>&1 && break; sleep 0.1; done
mosquitto_sub -p "$port" -q 1 -t 'bench/#' >"$work/received" 2>/dev/null &
pids+=($!)

start_record() {  # start_record NAME [OPTION...]: sets $record_pid
  local name=$1
  shift
  start_sensor "$work/$name-sensor" "$rate" "$work/$name-sim.log"
  pids+=($!)
  "$bin/velmora-cli" record --port "$work/$name-sensor" --protocol Modbus03 --model VT5300 \
    --out "$work/$name-data" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  record_pid=$!
  pids+=($record_pid)
}

round() {  # round NAME FIRST (mqtt or plain, started first)
  local name=$1 with without
  if [[ $2 == mqtt ]]; then
    start_record "$name-mqtt" --mqtt "mqtt://127.0.0.1:$port/bench/$name" ${mqtt_options[@]+"${mqtt_options[@]}"}
    with=$record_pid
    start_record "$name-plain"
    without=$record_pid
  else
    start_record "$name-plain"
    without=$record_pid
    start_record "$name-mqtt" --mqtt "mqtt://127.0.0.1:$port/bench/$name" ${mqtt_options[@]+"${mqtt_options[@]}"}
    with=$record_pid
  fi
  sleep "$warmup"
  local w0 p0 w1 p1 r0 r1
  r0=$(wc -l <"$work/received")
  w0=$(cpu_ticks "$with") p0=$(cpu_ticks "$without")
  sleep "$seconds"
  w1=$(cpu_ticks "$with") p1=$(cpu_ticks "$without")
  r1=$(wc -l <"$work/received")
  kill -TERM "$with" "$without"
  wait "$with" || true
  wait "$without" || true
  awk -v name="$name" -v w=$((w1 - w0)) -v p=$((p1 - p0)) -v clk="$(getconf CLK_TCK)" \
      -v s="$seconds" -v rate="$rate" -v got=$((r1 - r0)) 'BEGIN {
    cw = 100 * w / (clk * s); cp = 100 * p / (clk * s)
    printf "%-8s %5d frames/s  with --mqtt %5.2f %%  without %5.2f %%  cost %+5.2f points  (%.0f messages/s arrived)\n",
           name, rate, cw, cp, cw - cp, got / s
  }'
}

echo "$seconds s after a ${warmup} s warm-up; CPU as a share of one core"
round first mqtt
round swapped plain
