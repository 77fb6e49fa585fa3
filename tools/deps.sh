#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need.
# Installs only what is missing; needs root (or sudo) when something is.
set -euo pipefail

packages=(
    build-essential
    cmake
    pkg-config
    libgtest-dev
    libsdl2-dev
    libcli11-dev
    libstb-dev
    xfonts-shinonome
    xvfb
    xauth
    xdotool
    x11-utils
    imagemagick
    desktop-file-utils
    appstream
    dpkg-dev
    file
    python3
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "deps.sh: need root to install ${missing[*]}" >&2; exit 1; }
    sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
