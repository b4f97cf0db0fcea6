#!/usr/bin/env bash
# Fuzzes both receive machines (Modbus, Tazu_68; every model) for SECONDS seconds each, side
# by side, with AddressSanitizer and UndefinedBehaviorSanitizer, starting from the seed
# corpus in tests/fuzz/corpus. Installs clang when missing, builds into build-fuzz/ and
# prints runs and execs/s per target. Exit code 1 when a target found a fault (its crash
# input and log stay in build-fuzz/fuzz-run/).
#   scripts/fuzz.sh SECONDS
set -euo pipefail
seconds=${1:?usage: scripts/fuzz.sh SECONDS}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
./scripts/setup.sh  # clang and its fuzzer runtime are among the packages
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_FUZZ=ON -DVELMORA_WITH_QT=OFF >/dev/null
targets=(modbus tazu68)
cmake --build "$build" -j "$(nproc)" --target fuzz_modbus_receiver fuzz_tazu68_receiver

run="$build/fuzz-run"
rm -rf "$run" && mkdir -p "$run"
pids=()
for machine in "${targets[@]}"; do
  mkdir -p "$run/$machine/corpus"
  cp tests/fuzz/corpus/"$machine"/* "$run/$machine/corpus/"
  (cd "$run/$machine" &&
    "$root/$build/tests/fuzz/fuzz_${machine}_receiver" -max_total_time="$seconds" \
      -max_len=8192 -timeout=10 -print_final_stats=1 -artifact_prefix=./ corpus \
      >log.txt 2>&1) &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  wait "${pids[$i]}" || status=1
done

printf '%-22s %12s %10s %8s %s\n' target runs execs/s seconds result
for machine in "${targets[@]}"; do
  log="$run/$machine/log.txt"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  result=clean
  if ls "$run/$machine"/crash-* "$run/$machine"/leak-* "$run/$machine"/timeout-* \
    "$run/$machine"/oom-* >/dev/null 2>&1 || grep -q 'ERROR: \|check failed' "$log"; then
    result="FAULT (see $log)"
    status=1
  fi
  printf '%-22s %12s %10s %8s %s\n' "fuzz_${machine}_receiver" "${runs:-?}" "${rate:-?}" \
    "$seconds" "$result"
done
echo "corpus after the run: $(ls "$run/modbus/corpus" | wc -l) Modbus inputs, $(ls "$run/tazu68/corpus" | wc -l) Tazu_68 inputs; load: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
