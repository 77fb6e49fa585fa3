#!/usr/bin/env bash
# Installs what the build needs, builds, and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVANE_BUILD_GAME=ON -DTORVANE_SANITIZE=OFF
cmake --build build -j"$(nproc)" --target torvane
exec ./build/torvane
