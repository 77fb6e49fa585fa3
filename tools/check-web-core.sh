#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the core's unit tests as WebAssembly, with the emscripten, C++
# library and flags the web page is built with, and runs them under node
# (CTest label `web`, tests/node): the game's values, handlers and golden
# traces, the renderer, the timer schedule, the session, the message box and
# the frame pictures.
#   tools/check-web-core.sh [BUILD_DIR]      (default: build-web; the tests
#                                             build in BUILD_DIR/tests)
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build-web}")"
jobs=$(nproc)

bash tools/deps.sh core web

source tools/web_env.sh
# Optimised: unoptimised WebAssembly with exceptions runs these tests a
# hundred times slower (minutes instead of seconds).
web_configure tests Release -DBUILD_TESTING=ON -DTORVANE_WERROR=ON
cmake --build "$out/tests" -j"$jobs" --target torvane_node_tests
ctest --test-dir "$out/tests" --output-on-failure -j"$jobs" -L web
