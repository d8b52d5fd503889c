#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds (default 60) on its
# seeds, in a clang build with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-san/, or $VX_SAN_BUILD_DIR, configured by scripts/sanitize.sh).
#   tests/fuzz/run.sh [seconds] [target...]
# Corpora grow in <build>/fuzz-corpus/<target>; a finding is kept as
# <build>/fuzz-findings/<target>-crash-... and makes the run fail.
# $VX_JOBS targets run at a time (default: the number of processors).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VX_SAN_BUILD_DIR:-$root/build-san}
seconds=${1:-60}
shift || true
jobs=${VX_JOBS:-$(nproc)}

VX_SAN_BUILD_DIR=$build "$root/scripts/sanitize.sh" configure
cmake --build "$build" --parallel "$jobs" --target fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

# Seeds beyond seeds/<target>: the program's own files of that format.
extra_seeds() {
  case "$1" in
    datapacket_fuzz) echo "$build/resources/DB" ;;
    keytable_fuzz) echo "$root/resources/lang" ;;
    reporttemplate_fuzz) echo "$root/resources/reports" ;;
    htmlparser_fuzz|htmlscan_fuzz|resultpage_fuzz) echo "$root/tests/base/web/data" ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:handle_abort=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
findings="$build/fuzz-findings"
logs="$build/fuzz-logs"
mkdir -p "$findings" "$logs"

run_one() {
  local t=$1 corpus="$build/fuzz-corpus/$1"
  mkdir -p "$corpus"
  # shellcheck disable=SC2046
  "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$findings/$t-" \
    "$corpus" "$root/tests/fuzz/seeds/$t" $(extra_seeds "$t") >"$logs/$t.log" 2>&1
}

pids=()
names=()
failed=()
wait_one() {
  local pid=${pids[0]} name=${names[0]}
  pids=("${pids[@]:1}")
  names=("${names[@]:1}")
  if wait "$pid"; then
    printf '%-22s %s\n' "$name" "$(grep -E '^#[0-9]+.*(DONE|cov:)' "$logs/$name.log" | tail -1)"
  else
    failed+=("$name")
    echo "$name: FINDING (log: $logs/$name.log)"
    grep -E 'ERROR|runtime error|invariant broken|Test unit written' "$logs/$name.log" | head -5 || true
  fi
}
for t in "${targets[@]}"; do
  [ ${#pids[@]} -ge "$jobs" ] && wait_one
  run_one "$t" &
  pids+=("$!")
  names+=("$t")
done
while [ ${#pids[@]} -gt 0 ]; do wait_one; done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz findings in: ${failed[*]}" >&2
  exit 1
fi
echo "No findings in ${#targets[@]} targets (${seconds} s each)."
