#!/usr/bin/env bash
# Builds the benchmark targets named on the command line. The build folder is
# configured when it has no build files yet, and configured again when one of
# the targets is unknown to it: a folder configured before the benchmark
# packages were installed (scripts/test.sh) knows none of their targets.
#   bench/build_targets.sh target...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VX_BUILD_DIR:-$root/build}

known() {
  local targets
  targets=$(ninja -C "$build" -t targets all 2>/dev/null | cut -d: -f1) || return 1
  for t in "$@"; do
    grep -qx -- "$t" <<<"$targets" || return 1
  done
}

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja
elif ! known "$@"; then
  cmake -S "$root" -B "$build"
fi
if ! known "$@"; then
  echo "build_targets: the build does not offer $* (a library it needs is missing?)" >&2
  exit 1
fi
cmake --build "$build" --parallel "${VX_JOBS:-3}" --target "$@"
