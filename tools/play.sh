#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building the game needs (none of the test tools), builds the
# game alone, without the tests, and starts it; options go to the game
# (tools/play.sh --scale 2). It builds in build-play/, a folder of its own,
# so that the test build in build/ (tools/check.sh) keeps its tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVANE_BUILD_GAME=ON -DTORVANE_SANITIZE=OFF \
    -DBUILD_TESTING=OFF
cmake --build build-play -j"$(nproc)" --target torvane
exec ./build-play/torvane "$@"
