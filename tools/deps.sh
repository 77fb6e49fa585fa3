#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building, playing and testing need.
#   tools/deps.sh [GROUP...]    (default: core)
# Each group's packages are listed in tools/deps/GROUP.txt, one a line.
# Installs only what is missing; needs root (or sudo) when something is.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(core)

packages=()
for g in "${groups[@]}"; do
    list="$here/deps/$g.txt"
    [ -f "$list" ] || { echo "deps.sh: no package group '$g' (tools/deps/$g.txt)" >&2; exit 1; }
    while read -r p; do
        p="${p%%#*}"
        p="${p//[[:space:]]/}"
        [ -n "$p" ] && packages+=("$p")
    done < "$list"
done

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
# Another install may hold the package lock for a while: wait for it.
lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${lock[@]}" update -qq
$sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
