# Sourced by the recording scripts.
# Stops the simulator (pid $1) while it waits in ppoll (syscall 271 on x86-64) with no frame
# queued for want of room on the line, so that every frame its log names is on the line and
# the log and the recording can be compared.
freeze_sim() {
  local sim=$1 fields events
  for _ in $(seq 1000); do
    kill -STOP "$sim"
    sleep 0.01
    read -r -a fields <"/proc/$sim/syscall"
    if [[ ${fields[0]} == 271 ]]; then
      # Its one pollfd (first argument) asks for POLLOUT (4) only while frames it has
      # logged wait for room on the line.
      events=$(dd if="/proc/$sim/mem" bs=1 skip=$((fields[1] + 4)) count=1 status=none |
        od -An -tu1 | tr -d ' ')
      (( ${events:-0} & 4 )) || return 0
    fi
    kill -CONT "$sim"
    sleep 0.003
  done
  return 1
}
