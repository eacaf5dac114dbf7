#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the benchmarks and the program need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
    libcanberra-dev libssl-dev zlib1g-dev libpugixml-dev
    libgtest-dev libgmock-dev libbenchmark-dev libasio-dev
    clang libclang-rt-14-dev
    xvfb xauth x11-utils
    xdotool jwm scrot gdb
    heaptrack
    qt6-translations-l10n
    fonts-arphic-ukai fonts-arphic-uming fonts-wqy-zenhei
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
