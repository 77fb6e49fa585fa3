#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building the game needs (none of the test tools), builds the
# game alone, without the tests, and starts it; options go to the game
# (tools/play.sh --scale 2).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVANE_BUILD_GAME=ON -DTORVANE_SANITIZE=OFF -DBUILD_TESTING=OFF
cmake --build build -j"$(nproc)" --target torvane
exec ./build/torvane "$@"
