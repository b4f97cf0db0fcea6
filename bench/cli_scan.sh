#!/usr/bin/env bash
# How long `velmora-cli scan` takes, against the virtual sensor on a pseudo-terminal:
#   bench/cli_scan.sh [RUNS]                   (default 5 runs of each; prints min/median/max)
#   a  Modbus03 "VT5300" in Answer-output at 9600 N, address 1     (target <= 1 s)
#   b  Tazu_68 "VT5100" in Answer-output at 9600 N, address 1
#   c  Modbus03 "VT5300" in Answer-output at 38400 O, address 12   (target <= 15 s)
#   d  the whole default scan of one port where nothing answers    (target <= 60 s): a
#      sensor at address 250 in Answer-output, which hears every request and answers none
# Each scan names the port (--port) and is otherwise the default scan, which asks an
# address without a reply twice (--retries 1); c and d are timed with --retries 0 too
# (one request per address, as the targets were set).
set -euo pipefail
runs=${1:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/stage/bin"
work=$(mktemp -d)
sims=()
cleanup() {
  for pid in "${sims[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

sensor() {  # sensor NAME velmora-sim options...: starts it, returns when its link exists
  local name=$1
  shift
  "$bin/velmora-sim" --link "$work/$name" --log "$work/$name.log" "$@" &
  sims+=($!)
  for _ in $(seq 200); do [[ -e "$work/$name" ]] && break; sleep 0.05; done
}

time_scan() {  # time_scan LABEL NAME EXPECTED [OPTION...]: runs the scan RUNS times
  local label=$1 name=$2 expected=$3 times=() code
  shift 3
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    code=0
    "$bin/velmora-cli" scan --port "$work/$name" "$@" >"$work/out" 2>"$work/err" || code=$?
    end=$(date +%s.%N)
    if [[ -n $expected ]] && ! grep -q -- "$expected" "$work/out"; then
      echo "cli_scan.sh: $label: not found as expected (exit $code):" >&2
      cat "$work/out" "$work/err" >&2
      exit 1
    fi
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v label="$label" -v code="$code" '
    { t[NR] = $1 }
    END { printf "%-46s min %6.2f s  median %6.2f s  max %6.2f s  (exit %d)\n",
                 label, t[1], t[int((NR + 1) / 2)], t[NR], code }'
}

sensor a --protocol Modbus03 --model VT5300 --address 1
sensor b --protocol Tazu_68 --model VT5100 --address 1
sensor c --protocol Modbus03 --model VT5300 --baud 38400 --parity O --address 12
sensor d --protocol Modbus03 --model VT5300 --address 250
echo "velmora-cli scan, $runs runs each"
time_scan "Modbus03 at 9600 N, address 1" a "9600  *N  *Modbus03  *1 "
time_scan "Tazu_68 at 9600 N, address 1" b "9600  *N  *Tazu_68  *1 "
time_scan "Modbus03 at 38400 O, address 12" c "38400  *O  *Modbus03  *12 "
time_scan "Modbus03 at 38400 O, address 12, --retries 0" c "38400  *O  *Modbus03  *12 " \
  --retries 0
time_scan "nothing answers: the whole default scan" d ""
time_scan "nothing answers, --retries 0" d "" --retries 0
