#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the build needs, builds, and runs every test: the game logic,
# the pictures, the renderer, the session, the real game in a real X server
# (Xvfb, with openbox where a window manager is needed) and on Wayland (a
# headless sway) and the web page in headless Chromium, the installed files and the Debian package, the layers and the
# style, and the release (tools/release.sh, twice); then everything but the packaging again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Warnings are errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash tools/deps.sh core test endings displays

# The web page first (it installs emscripten and Chromium), so that the
# main build's tests include the page in a real browser.
bash tools/build-web.sh build-web

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DTORVANE_BUILD_GAME=ON -DTORVANE_SANITIZE=OFF \
    -DTORVANE_WERROR=ON -DTORVANE_STYLE_CHECKS=ON -DTORVANE_WEB_PAGE="$PWD/build-web"
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
bash tools/check-web-core.sh build-web
bash tools/check-windows.sh
# The release, twice: its files, checksums, signatures and the same bytes.
python3 tests/install/release_test.py

# The sanitizer build runs every test but the packaging ones (which build the
# release package again) and the style checks (which read the source tree
# with Python and clang-format, none of the sanitized code, so they would only
# repeat what ran above), the real-window tests against its own game. The one leak LeakSanitizer is told to pass over is libdbus's,
# inside SDL's start-up.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DTORVANE_BUILD_GAME=ON -DTORVANE_SANITIZE=ON \
    -DTORVANE_WERROR=ON -DTORVANE_STYLE_CHECKS=OFF
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    LSAN_OPTIONS="suppressions=$PWD/tools/sanitize/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -LE 'install|style'
