# The stages of a long run and their times, for scripts that source this (tools/test).
# Each stage's time is given twice: as the clock saw it, and as the processors' time its
# commands took (user and system, of every process the stage started and waited for), which
# shows the stage that keeps the machine busy when several run side by side.

# measure_cpu: sets cpu_used to the processors' time, in hundredths of a second, of every process
# this shell has waited for so far (`times` in this very shell, not in a command substitution:
# a subshell counts only its own children).
measure_cpu() {
  local user system file
  file="$(mktemp)"
  times >"$file"
  { read -r _ _; read -r user system; } <"$file"
  rm -f "$file"
  cpu_used=$(($(to_centiseconds "$user") + $(to_centiseconds "$system")))
}
# to_centiseconds 1m2.345s: 6234.
to_centiseconds() {
  local minutes="${1%%m*}" seconds="${1#*m}"
  seconds="${seconds%s}"
  local whole="${seconds%.*}" part="${seconds#*.}000"
  echo $(((10#$minutes * 60 + 10#$whole) * 100 + 10#${part:0:2}))
}

# stage NAME: ends the stage before and begins this one.
# A job run beside the stages (its pid in beside_pids) is counted by `times` once it has ended
# and been reaped, in whichever stage is under way then: it writes its own processors' time, in
# hundredths of a second, to its file in beside_cpu_files, which is taken off that stage's.
stage_names=() stage_seconds=() stage_cpu=() stage_started="" stage_cpu_started=""
beside_pids=() beside_cpu_files=()
end_stage() {
  [ -n "$stage_started" ] || return 0
  stage_seconds+=($((SECONDS - stage_started)))
  measure_cpu
  local used=$((cpu_used - stage_cpu_started)) i
  for i in "${!beside_pids[@]}"; do
    if [ -s "${beside_cpu_files[i]}" ] && ! kill -0 "${beside_pids[i]}" 2>/dev/null; then
      used=$((used - $(cat "${beside_cpu_files[i]}")))
      unset 'beside_pids[i]' 'beside_cpu_files[i]'
    fi
  done
  stage_cpu+=($((used / 100)))
  stage_started=""
}
stage() {
  end_stage
  stage_names+=("$1")
  stage_started=$SECONDS
  measure_cpu
  stage_cpu_started=$cpu_used
  echo "== $1"
}

# minutes SECONDS: as M:SS.
minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

# Ends the stage under way and prints each stage's time, a line each: the clock's, then the
# processors'.
print_stage_times() {
  local i
  end_stage
  printf '%6s  %9s\n' clock processors
  for i in "${!stage_seconds[@]}"; do
    printf '%6s  %9s  %s\n' "$(minutes "${stage_seconds[i]}")" "$(minutes "${stage_cpu[i]}")" \
      "${stage_names[i]}"
  done
}
