# Sourced by the recording scripts.
# Stops the simulator (pid $1) while it waits in ppoll (syscall 271 on x86-64), so that
# every frame its log names is on the line and the log and the recording can be compared.
freeze_sim() {
  local sim=$1
  for _ in $(seq 1000); do
    kill -STOP "$sim"
    sleep 0.01
    [[ $(cut -d' ' -f1 "/proc/$sim/syscall") == 271 ]] && return 0
    kill -CONT "$sim"
    sleep 0.003
  done
}
