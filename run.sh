#!/usr/bin/env bash
# Starts Velmora from the staged tree.
#   ./run.sh           the tool, for a real sensor (build/stage/bin as working directory)
#   ./run.sh --demo    the tool with the virtual sensor streaming on a pseudo-terminal, in a
#                      tree of its own, build/demo/{bin,config,data,picture}
# Builds only the window and the virtual sensor (./test.sh builds the rest).
# Further arguments go to velmora.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
stage="$root/build/stage"

./scripts/setup.sh
# The flags of ./test.sh, so that it later builds only the rest.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON >/dev/null
echo "run.sh: building the window and the virtual sensor (a first build: 5 to 10 minutes on 2 cores)"
cmake --build build -j "$(nproc)" --target velmora velmora-sim

# set_ini FILE SECTION KEY VALUE: sets one key of an INI file, adding what is missing.
set_ini() {
  local file=$1 section=$2 key=$3 value=$4 tmp
  tmp=$(mktemp)
  [[ -f "$file" ]] || : >"$file"
  awk -v s="$section" -v k="$key" -v v="$value" '
    function flush() { if (in_s && !done) { print k "=" v; done = 1 } }
    /^[[:space:]]*\[.*\][[:space:]]*$/ {
      name = $0; gsub(/^[[:space:]]*\[|\][[:space:]]*$/, "", name)
      flush(); in_s = (tolower(name) == tolower(s)); seen = seen || in_s
      print; next
    }
    in_s && index($0, "=") > 0 {
      key = substr($0, 1, index($0, "=") - 1); gsub(/[[:space:]]/, "", key)
      if (tolower(key) == tolower(k)) { if (!done) print k "=" v; done = 1; next }
    }
    in_s && /^[[:space:]]*$/ { flush() }
    { print }
    END { flush(); if (!seen) { print "[" s "]"; print k "=" v } }
  ' "$file" >"$tmp"
  mv "$tmp" "$file"
}

workdir="$stage/bin"
if [[ "${1:-}" == "--demo" ]]; then
  shift
  link=${VELMORA_DEMO_LINK:-/tmp/velmora-demo-sensor}
  rate=${VELMORA_DEMO_RATE:-200}
  # Sines within the severity band (10 Hz up), well below half the rate; the drift takes
  # X's velocity from zone A into zone C and back over five minutes (README).
  signal=${VELMORA_DEMO_SIGNAL:-x=12.5:0.04,y=25:0.03,z=40:0.03}
  drift=${VELMORA_DEMO_DRIFT-300:0.3:1}
  "$stage/bin/velmora-sim" --link "$link" --protocol Modbus03 --model VT5300 --address 1 \
    --mode auto --rate "$rate" --signal "$signal" ${drift:+--drift "$drift"} \
    --log "${TMPDIR:-/tmp}/velmora-demo-sim.log" &
  sim=$!
  trap 'kill -TERM "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    [[ -e "$link" ]] && break
    kill -0 "$sim" 2>/dev/null || { echo "run.sh: the virtual sensor did not start" >&2; exit 1; }
    sleep 0.05
  done
  # The demo's own tree: the staged program started in build/demo/bin finds its settings
  # in build/demo/config and leaves the staged tree's settings alone.
  demo="$root/build/demo"
  mkdir -p "$demo/bin" "$demo/config" "$demo/data" "$demo/picture"
  cp "$stage/config/skin.qss" "$demo/config/skin.qss"
  config="$demo/config/Config.ini"
  set_ini "$config" Ports COM1 "$link"
  set_ini "$config" Config COM 1
  set_ini "$config" Config PROTOCOL 1
  set_ini "$config" Config MODEL VT5300
  set_ini "$config" Config ADDR 1
  set_ini "$config" Config BAUD 2
  set_ini "$config" Config PARITY 0
  set_ini "$config" Config PATH "$demo/data"
  workdir="$demo/bin"
fi

cd "$workdir"
status=0
"$stage/bin/velmora" "$@" || status=$?
exit "$status"
