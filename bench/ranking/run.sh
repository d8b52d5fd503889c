#!/usr/bin/env bash
# A year of daily ranking history (500 keywords x 10 engines x 365 days, about
# 1.8 million records) in a work folder, then the timings:
#   bench/ranking/run.sh [work folder]
# Targets: one day's upsert of 5,000 records under 0.5 s; the URL ranking
# summary of one keyword and engine under 20 ms; opening the ranking view's
# rank status table under 300 ms. The history is made once per work folder
# (some minutes) and reused by later runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
work=${1:-${TMPDIR:-/tmp}/vx-ranking-bench}
cmake --build "$build" --parallel "${VX_JOBS:-3}" --target ranking_bench
mkdir -p "$work"
"$build/bench/ranking/ranking_bench" "$work"
