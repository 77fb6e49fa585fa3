#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows program on Debian, cross-compiled with mingw-w64, into
# build-windows/: torvane.exe, the portable torvane-1.00-win64.zip and the
# installer torvane-1.00-win64-setup.exe. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# The cross build makes the tests as well, from GoogleTest's sources (test group).
bash tools/deps.sh core test windows

cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DTORVANE_BUILD_GAME=OFF -DTORVANE_SANITIZE=OFF
cmake --build build-windows -j"$jobs"
(cd build-windows && cpack -G ZIP && cpack -G NSIS)
ls -l build-windows/torvane.exe build-windows/torvane-*-win64.zip build-windows/torvane-*-win64-setup.exe
