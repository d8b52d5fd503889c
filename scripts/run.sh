#!/usr/bin/env bash
# Installs what is missing, builds and starts vantrix11.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
exec "${VX_BUILD_DIR:-$root/build}/bin/vantrix11" "$@"
