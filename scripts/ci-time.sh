#!/usr/bin/env bash
# Times CI's run the way CI makes it: a fresh clone of HEAD in another folder,
# `.ci/run` there, and a table of its stages.
#   scripts/ci-time.sh [warm|cold] [cpus]
# warm (default): the compiler cache as it is (after a build of the same commit
# elsewhere, CI's case); cold: an empty cache of its own. cpus: run on that
# many processors only (taskset), as on a small CI machine; VX_CPU_FIRST picks
# the first of them (default 0), so two runs can be timed side by side.
# VX_CI_TIME_KEEP=DIR keeps the run's log and both trees' Ninja logs (what
# each step took) in DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-warm}
cpus=${2:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/vx-ci-time.XXXXXX")
trap 'rm -rf "$work"' EXIT
git clone -q "$root" "$work/clone"
if [ "$mode" = cold ]; then
  export CCACHE_DIR="$work/ccache"
fi
runner=()
if [ -n "$cpus" ]; then
  first=${VX_CPU_FIRST:-0}
  runner=(taskset -c "$first-$((first + cpus - 1))")
  export VX_JOBS=$cpus
fi
ccache -z >/dev/null 2>&1 || true
export VX_STAGE_LOG="$work/stages"
: >"$VX_STAGE_LOG"
start=$(date +%s)
rc=0
(cd "$work/clone" && CI=true "${runner[@]}" bash .ci/run) >"$work/log" 2>&1 || rc=$?
total=$(( $(date +%s) - start ))
if [ -n "${VX_CI_TIME_KEEP:-}" ]; then
  mkdir -p "$VX_CI_TIME_KEEP"
  cp "$work/log" "$VX_STAGE_LOG" "$VX_CI_TIME_KEEP/"
  for t in build build-san; do
    cp "$work/clone/$t/.ninja_log" "$VX_CI_TIME_KEEP/$t.ninja_log" 2>/dev/null || true
  done
fi
echo "ci-time: $mode cache, ${cpus:-$(nproc)} processors, exit $rc (log: kept below on failure)"
printf '| %-14s | %8s |\n' stage seconds '---' '---'
while read -r name secs; do printf '| %-14s | %8s |\n' "$name" "$secs"; done <"$VX_STAGE_LOG"
printf '| %-14s | %8s |\n' total "$total"
ccache -s 2>/dev/null | grep -E 'Hits|Misses' || true
if [ $rc -ne 0 ]; then tail -50 "$work/log"; fi
exit $rc
