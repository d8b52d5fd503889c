# Sourced by the build and test scripts: `stage NAME command...` runs the
# command and reports how long it took, on stderr and, when VX_STAGE_LOG names
# a file, as a line "NAME SECONDS" in it (scripts/ci-time.sh reads that).
stage() {
  local name=$1 start end rc=0
  shift
  start=$(date +%s)
  "$@" || rc=$?
  end=$(date +%s)
  echo "== stage $name: $((end - start)) s$([ $rc -ne 0 ] && echo " (failed: $rc)")" >&2
  [ -n "${VX_STAGE_LOG:-}" ] && echo "$name $((end - start))" >>"$VX_STAGE_LOG"
  return $rc
}
