# The stages of a long run and their times, for scripts that source this (tools/test).

# stage NAME: ends the stage before and begins this one.
stage_names=() stage_seconds=() stage_started=""
stage() {
  [ -z "$stage_started" ] || stage_seconds+=($((SECONDS - stage_started)))
  stage_names+=("$1")
  stage_started=$SECONDS
  echo "== $1"
}

# Ends the stage under way and prints each stage's time, a line each.
print_stage_times() {
  local i
  [ -z "$stage_started" ] || stage_seconds+=($((SECONDS - stage_started)))
  stage_started=""
  for i in "${!stage_seconds[@]}"; do
    printf '%6s  %s\n' "$(printf '%d:%02d' $((stage_seconds[i] / 60)) $((stage_seconds[i] % 60)))" \
      "${stage_names[i]}"
  done
}
