#!/usr/bin/env bash
# The soak: the window records from the virtual sensor at 1000 frames/s for MINUTES minutes
# while the sensor alters, drops and garbles frames.
#   bench/soak.sh MINUTES [WORKDIR]
# Prints the rows recorded against the unaltered frames sent, the Miscount against the
# altered frames, the window's resident memory at start (after 10 s) and end, and its CPU
# share. Exit code 1 when a row is missing or the Miscount differs. Needs a build
# (./test.sh or cmake --build build); SOAK_KEEP=1 keeps WORKDIR.
set -euo pipefail
minutes=${1:?usage: bench/soak.sh MINUTES [WORKDIR]}
root=$(cd "$(dirname "$0")/.." && pwd)
work=${2:-/tmp/velmora-soak-$$}
source "$root/bench/freeze_sim.sh"
source "$root/bench/bench_tree.sh"
bin="$root/build/stage/bin"
for program in velmora velmora-sim; do
  [[ -x "$bin/$program" ]] || { echo "soak: $bin/$program missing: build first" >&2; exit 2; }
done
rate=1000 seed=1 warmup=10
rm -rf "$work"
link="$work/sensor"
bench_tree "$work" "$link"
start_sensor "$link" "$rate" "$work/sim.log" --bad-checksum 0.05 --drop 0.05 --garbage 0.05 \
  --seed "$seed"
sim=$!
(cd "$work/bin" && QT_QPA_PLATFORM=offscreen exec "$bin/velmora" --record-after 0 \
  --counts-at-exit >"$work/velmora.out" 2>"$work/velmora.err") &
tool=$!

rss_mb() { awk '/^VmRSS/{printf "%.1f", $2 / 1024}' "/proc/$tool/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$tool/stat"; }
now() { date +%s.%N; }

sleep "$warmup"
rss_start=$(rss_mb) ticks_start=$(cpu_ticks) t_start=$(now)
samples="$rss_start"
for ((m = 1; m <= minutes; m++)); do
  sleep $((m == minutes ? 60 - warmup : 60))
  samples+=" $(rss_mb)"
done
# Every frame the sensor logged is on the line; the window takes it in.
freeze_sim "$sim"
sleep 2
rss_end=$(rss_mb) ticks_end=$(cpu_ticks) t_end=$(now)
kill -TERM "$tool"
wait "$tool" || true
kill -CONT "$sim"; kill -TERM "$sim"; wait "$sim" || true

count() { grep -c "^$1 " "$work/sim.log" || true; }
sent=$(count tx) altered=$(count tx-bad-checksum) dropped=$(count drop) garbled=$(count garbage)
rows=0 files=0
for f in "$work"/data/*.csv; do
  [[ -e $f ]] || continue
  files=$((files + 1))
  rows=$((rows + $(grep -vc '^xAcc' "$f" || true)))
done
miscount=$(sed -n 's/.*miscount: \([0-9]*\).*/\1/p' "$work/velmora.out")
published=$(sed -n 's/^published: \([0-9]*\).*/\1/p' "$work/velmora.out")
cpu=$(awk -v t="$((ticks_end - ticks_start))" -v hz="$(getconf CLK_TCK)" -v s="$t_start" \
  -v e="$t_end" 'BEGIN{printf "%.1f", 100 * t / hz / (e - s)}')

echo "soak: $minutes min at $rate frames/s; faults per frame: 5 % bad checksum, 5 % dropped, 5 % garbage (seed $seed)"
echo "rows recorded: $rows of $sent unaltered frames sent (lost: $((sent - rows)); published: ${published:-?}; files: $files)"
echo "Miscount: ${miscount:-?} for $altered altered frames ($dropped dropped, $garbled garbled)"
echo "RSS: ${rss_start} MB at start, ${rss_end} MB at end (each minute: $samples)"
echo "CPU: ${cpu} % of one core over the steady part ($(nproc) cores; load now: $(cut -d' ' -f1-3 /proc/loadavg))"
if [[ -s "$work/velmora.err" ]]; then
  echo "velmora's standard error:"; sed 's/^/  /' "$work/velmora.err" | head -20
fi
[[ ${SOAK_KEEP:-0} == 1 ]] || rm -rf "$work"
[[ $rows == "$sent" && ${miscount:-x} == "$altered" ]]
