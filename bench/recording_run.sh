#!/usr/bin/env bash
# One unattended recording against the virtual sensor, for the recording figures:
#   bench/recording_run.sh MODE SECONDS RATE WORKDIR
# MODE: stop (Stop pressed, then the window closes), sigterm (the program gets SIGTERM),
#       none (no recording: the CPU baseline).
# Recording starts before the first byte is handled. One second before the end the sensor
# is frozen (SIGSTOP), so every frame it sent has been received when the recording ends;
# the rows of the CSV files are then compared with the frames in the sensor's log.
set -euo pipefail
mode=$1 seconds=$2 rate=$3 work=$4
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/freeze_sim.sh"
source "$root/bench/bench_tree.sh"
bin="$root/build/stage/bin"
rm -rf "$work"
link="$work/sensor"
bench_tree "$work" "$link"
start_sensor "$link" "$rate" "$work/sim.log"
sim=$!

ms=$((seconds * 1000))
args=()
case $mode in
  stop) args=(--record-after 0 --stop-record-after "$ms" --quit-after $((ms + 1000))) ;;
  sigterm) args=(--record-after 0) ;;
  none) args=(--quit-after "$ms") ;;
esac
cd "$work/bin"
QT_QPA_PLATFORM=offscreen /usr/bin/time -v -o "$work/time.txt" "$bin/velmora" "${args[@]}" \
  >"$work/velmora.out" 2>&1 &
tool=$!
sleep $((seconds - 1))
freeze_sim "$sim"
if [[ $mode == sigterm ]]; then
  sleep 1
  # The program itself (the child of time), not time.
  kill -TERM "$(pgrep -P "$tool")"
fi
wait "$tool" || true
kill -CONT "$sim"; kill -TERM "$sim"; wait "$sim" || true

tx=$(grep -c '^tx ' "$work/sim.log" || true)
late=$(awk '/^late /{s+=$2} END{print s+0}' "$work/sim.log")
overflow=$(awk '/^overflow /{s+=$2} END{print s+0}' "$work/sim.log")
rows=0 headers=0 bytes=0 files=0
for f in "$work"/data/*.csv; do
  [[ -e $f ]] || continue
  files=$((files + 1))
  bytes=$((bytes + $(stat -c %s "$f")))
  h=$(grep -c '^xAcc' "$f" || true)
  l=$(wc -l <"$f")
  headers=$((headers + h)); rows=$((rows + l - h))
done
user=$(awk -F': ' '/User time/{print $2}' "$work/time.txt")
sys=$(awk -F': ' '/System time/{print $2}' "$work/time.txt")
elapsed=$(awk -F': ' '/Elapsed/{print $2}' "$work/time.txt")
echo "mode=$mode seconds=$seconds rate=$rate tx=$tx rows=$rows lost=$((tx - rows)) headers=$headers files=$files bytes=$bytes late=$late overflow=$overflow user=$user sys=$sys elapsed=$elapsed"
