#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows program with its tests (tools/build-windows.sh) and runs
# them under Wine: the core's unit tests, the real program in a real X
# server, the program file, and the installer (CTest label `windows`).
# Installs the test tools first (tools/deps/windows-test.txt: Wine, Xvfb,
# xdotool, GoogleTest's sources). A Linux torvane-sim is built beside it, to
# replay the Windows program's recordings on Linux.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6

bash tools/deps.sh windows windows-test
cmake -S . -B build-windows/linux-sim -DCMAKE_BUILD_TYPE=Release -DTORVANE_BUILD_GAME=OFF -DBUILD_TESTING=OFF \
    -DTORVANE_WERROR="${TORVANE_WERROR:-ON}" >/dev/null
cmake --build build-windows/linux-sim -j"$jobs" --target torvane-sim
TORVANE_WINDOWS_TESTS=ON bash tools/build-windows.sh -DTORVANE_LINUX_SIM="$PWD/build-windows/linux-sim/torvane-sim"
ctest --test-dir build-windows --output-on-failure -j"$jobs" -L windows
