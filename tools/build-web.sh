#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the game as a web page: build-web/index.html, one file that holds
# the whole game (its WebAssembly and pictures inline), to open straight
# from the disk or to put on any static web host; and build-web/site/, the
# same page as a site to host, installable and offline once visited: the
# page, its web app manifest, its icons and its service worker.
#   tools/build-web.sh [BUILD_DIR]      (default: build-web)
# Installs what it needs first (tools/deps.sh core web). Nothing is
# downloaded while building: emscripten's prebuilt system libraries come
# with Debian's package and the page uses no emscripten ports.
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build-web}")"
jobs=$(nproc)

bash tools/deps.sh core web

source tools/web_env.sh
# Optimised for speed: the start-up code, run once and compiled by the
# browser's quick first tier, is what holds the first frame back.
web_configure page Release -DBUILD_TESTING=OFF -DTORVANE_WERROR=ON
cmake --build "$out/page" -j"$jobs"
cp "$out/page/index.html" "$out/index.html"
rm -rf "$out/site"
cp -r "$out/page/site" "$out/site"

size=$(stat -c %s "$out/index.html")
packed=$(gzip -9c "$out/index.html" | wc -c)
echo "build-web.sh: $out/index.html: $size bytes, $packed gzipped"
