#!/usr/bin/env bash
# Installs from Debian's packages whatever the build (and, when asked, the
# tests or benchmarks) needs. Does nothing when everything is present.
#   scripts/deps.sh            build and run
#   scripts/deps.sh test       build, run and test
#   scripts/deps.sh bench      build, run, test and benchmark
set -euo pipefail

build_pkgs=(
  cmake ninja-build ccache g++ lld pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  libqt6sql6-sqlite
  qt6-charts-dev qt6-svg-dev qt6-l10n-tools libqscintilla2-qt6-dev libgl-dev
  libcurl4-openssl-dev libsodium-dev libxlsxwriter-dev libzip-dev zlib1g-dev
  libjpeg-dev libcanberra-dev libidn2-dev libtidy-dev fonts-dejavu-core shared-mime-info
  iso-codes famfamfam-flag-png xdg-utils fonts-liberation geoip-database libgeoip-dev
)
test_pkgs=(
  libgtest-dev libgmock-dev googletest xvfb xauth poppler-utils
  python3 python3-pyftpdlib openssh-server openssh-client openssl
  libreoffice-calc-nogui libreoffice-writer-nogui
  clang libclang-rt-14-dev libxml2-utils tidy libglib2.0-bin
)
bench_pkgs=(
  libbenchmark-dev libgumbo-dev nginx wget linkchecker python3-networkx python3-scipy
  python3.11-doc time chromium
)

want=("${build_pkgs[@]}")
case "${1:-}" in
  test)  want+=("${test_pkgs[@]}") ;;
  bench) want+=("${test_pkgs[@]}" "${bench_pkgs[@]}") ;;
  "")    ;;
  *) echo "usage: $0 [test|bench]" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
