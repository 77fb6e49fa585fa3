#!/usr/bin/env bash
# Installs what the build needs, builds, and runs every test: the game logic,
# the pictures, the renderer, the real game in a real X server (Xvfb), the
# installed files and the Debian package; then the game logic again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash tools/deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DTORVANE_BUILD_GAME=ON -DTORVANE_SANITIZE=OFF
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
bash tools/check-windows.sh

# The sanitizer build runs the tests that live in-process; the real-window and
# packaging tests drive the release binary above and are not repeated.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DTORVANE_BUILD_GAME=ON -DTORVANE_SANITIZE=ON
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -LE 'e2e|install'
