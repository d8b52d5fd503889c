#!/usr/bin/env bash
# The duplicate finder's all-pairs comparison: a documentation site when one
# is given or installed (python3.11-doc), else 530 generated pages.
#   bench/duplicates/run.sh [folder with *.html]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
"$root/bench/build_targets.sh" duplicates_bench
site=${1:-}
if [ -z "$site" ] && [ -d /usr/share/doc/python3.11/html ]; then
  site=/usr/share/doc/python3.11/html
fi
exec "$build/bench/duplicates/duplicates_bench" ${site:+"$site"}
