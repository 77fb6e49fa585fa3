#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows program (tools/build-windows.sh) and runs its tests
# under Wine: the core's unit tests, the real program in a real X server,
# the program file, and the installer (CTest label `windows`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build-windows.sh
ctest --test-dir build-windows --output-on-failure -j"$(nproc)" -L windows
