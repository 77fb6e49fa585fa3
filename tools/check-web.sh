#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the web page (tools/build-web.sh) and runs its tests: the key codes
# natively, and the page itself in headless Chromium, compared with the
# renderer's pictures (render-state) and the simulator's trace (torvane-sim)
# of the native build. The native build is the test build (build/, with
# GoogleTest and the game), so it installs the core and test groups as well
# as the page's.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash tools/deps.sh core test web
bash tools/build-web.sh build-web

cmake -S . -B build -DBUILD_TESTING=ON -DTORVANE_WEB_PAGE="$PWD/build-web" >/dev/null
cmake --build build -j"$jobs" --target render-state torvane-sim web_key_tests
ctest --test-dir build --output-on-failure -j"$jobs" -L web
