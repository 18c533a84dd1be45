# Sourced by the set-up scripts: `timed WHAT COMMAND…` runs the command, says
# on standard error how long it took, and returns the command's status.
timed() {
  local what=$1 start status=0
  shift
  start=$(date +%s.%N)
  "$@" || status=$?
  awk -v what="$what" -v start="$start" -v end="$(date +%s.%N)" \
    'BEGIN { printf "%s: %.1f s\n", what, end - start }' >&2
  return $status
}
