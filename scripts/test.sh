#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
# Extra arguments go to ctest (for example: -L base, -R Url).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
. "$root/scripts/stage.sh"
stage install "$root/scripts/deps.sh" test
# Layering first: an include across the layers fails the run at once.
python3 "$root/scripts/checkdeps.py" --root "$root"
if [ ! -f "$build/build.ninja" ]; then
  stage configure cmake -S "$root" -B "$build" -G Ninja
fi
stage build "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
# Chromium refuses its sandbox as root; only the tests run it without.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
cd "$build"
stage tests ctest --output-on-failure --parallel "${VX_JOBS:-$(nproc)}" --timeout 900 "$@"
