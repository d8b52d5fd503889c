#!/usr/bin/env bash
# Report speed on a large analysis: the analysis of Python's HTML
# documentation (every page a sub-item of the page checks) written as the
# analysis report (HTML), converted to PDF, and combined with eleven other
# stored reports of the same size into a general report.
#   bench/reports/run.sh [folder to keep the reports and PDFs in]
# Targets: HTML under 1 s, PDF under 5 s, general report under 2 s.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
site=${VX_CRAWL_SITE:-/usr/share/doc/python3.11/html}

"$root/scripts/deps.sh" bench
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja
fi
cmake --build "$build" --parallel "${VX_JOBS:-3}" --target reports_bench
QT_QPA_PLATFORM=offscreen "$build/bench/reports/reports_bench" "$site" "$@"
