# Sourced by the bench scripts (they set $bin to build/stage/bin).

# bench_tree DIR LINK [INI]: a tree of the program's own under DIR (bin/ config/ data/
# picture/) whose settings open the port at LINK as a Modbus03 "VT5300" at address 1; INI
# (further sections) is added to the settings.
bench_tree() {
  local dir=$1 link=$2 extra=${3-}
  mkdir -p "$dir/bin" "$dir/config" "$dir/data" "$dir/picture"
  cat >"$dir/config/Config.ini" <<INI
[Config]
LANGUAGE=EN
MODEL=VT5300
PROTOCOL=1
ADDR=1
COM=1
BAUD=2
PARITY=0
PATH=$dir/data
[Ports]
COM1=$link
$extra
INI
}

# start_sensor LINK RATE LOG [OPTION...]: the virtual sensor that tree expects, in
# Auto-output at RATE frames/s, with further velmora-sim options (faults), in the
# background ($! is its pid); returns when its link exists.
start_sensor() {
  local link=$1 rate=$2 log=$3
  shift 3
  "$bin/velmora-sim" --link "$link" --protocol Modbus03 --model VT5300 --address 1 \
    --mode auto --rate "$rate" --log "$log" "$@" &
  for _ in $(seq 200); do [[ -e "$link" ]] && break; sleep 0.05; done
}

# build_floor: the platform's floor, velmora-floor (bench/floor_reader.cpp), built into
# build/bench/ when it is not there; sets $floor_program.
build_floor() {
  floor_program="$root/build/bench/velmora-floor"
  if [[ ! -x $floor_program ]]; then
    cmake --build "$root/build" --target velmora-floor >/dev/null ||
      { echo "$(basename "$0"): cannot build velmora-floor: configure build/ first (./test.sh)" >&2; exit 1; }
  fi
}

# bench_work: a temporary folder $work and a list $pids of processes to end; at exit each
# of them gets SIGCONT (a frozen simulator) and SIGTERM, and the folder is removed.
bench_work() {
  work=$(mktemp -d)
  pids=()
  trap bench_cleanup EXIT
}
bench_cleanup() {
  for pid in "${pids[@]}"; do
    kill -CONT "$pid" 2>/dev/null || true
    kill -TERM "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}

# start_xvfb: an X screen of its own (1400 x 900) for the windows measured; sets DISPLAY.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
  export DISPLAY=":$(cat "$work/display")"
}

# cpu_ticks PID: utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
