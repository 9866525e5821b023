#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need; quiet when all are present.
set -euo pipefail

packages=(
    build-essential cmake make pkg-config git
    libsdl2-dev libglew-dev libgl-dev libgl1-mesa-dri libx11-dev libxtst-dev libxfixes-dev libxdamage-dev
    libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev
    clang libclang-rt-14-dev clang-format
    chromium python3-websocket
    xvfb xauth xdotool x11-apps x11-utils imagemagick
    sox libstb-dev
    fonts-dejavu-core libfreetype-dev zlib1g-dev
    desktop-file-utils appstream dpkg-dev file man-db lintian
    emscripten node-acorn binaryen
    g++-mingw-w64-x86-64 wine64 googletest zip unzip
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
