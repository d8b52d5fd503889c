#!/usr/bin/env bash
# Start-up time of the main program: from process start to the main window's
# first paint under Xvfb, with no project and with a project of 10,000 pages
# opened from the command line. Each case runs once to warm the caches and
# the user's first-start copies, then RUNS more times; the median and the
# slowest run are printed. Also tells whether the browser engine was started.
#   bench/startup/run.sh [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
runs=${1:-10}

"$root/scripts/deps.sh" bench
"$root/bench/build_targets.sh" startup_bench
bin=$build/bench/startup/startup_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/Orvanta"
chmod 0700 "$XDG_RUNTIME_DIR"
# No update service in the measurement.
printf '[Settings]\ng_UpdateMode=2\n' > "$XDG_CONFIG_HOME/Orvanta/Vantrix 11.ini"
unset QT_QPA_PLATFORM

QT_QPA_PLATFORM=offscreen "$bin" generate "$work/site.sit" 10000
echo "project file: $(du -h "$work/site.sit" | cut -f1) for 10,000 pages"

measure() { # label, arguments...
  local label=$1; shift
  local out=$work/$label.txt
  : > "$out"
  for i in $(seq 0 "$runs"); do
    line=$(xvfb-run -a -s "-screen 0 1600x1000x24" "$bin" "$@" 2>/dev/null | grep first_paint_ms || true)
    if [ -z "$line" ]; then echo "$label: run $i gave no figure" >&2; exit 1; fi
    [ "$i" -eq 0 ] && continue # the warm-up
    echo "$line" >> "$out"
  done
  python3 - "$label" "$out" <<'PY'
import re, statistics, sys
label, path = sys.argv[1], sys.argv[2]
rows = [dict(re.findall(r"(\w+)=(\d+)", l)) for l in open(path)]
ms = sorted(int(r["first_paint_ms"]) for r in rows)
web = max(int(r["webengine_started"]) for r in rows)
loaded = min(int(r["project_loaded"]) for r in rows)
print(f"{label}: median {statistics.median(ms):.0f} ms, slowest {ms[-1]} ms over {len(ms)} runs; "
      f"project loaded {bool(loaded)}; browser engine started {bool(web)}")
PY
}

measure empty
measure project "$work/site.sit"
