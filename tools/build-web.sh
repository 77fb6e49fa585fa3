#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the game as a web page: build-web/index.html, one file that holds
# the whole game (its WebAssembly and pictures inline), to open straight
# from the disk or to put on any static web host.
#   tools/build-web.sh [BUILD_DIR]      (default: build-web)
# Installs what it needs first (tools/deps.sh core web). Nothing is
# downloaded while building: emscripten's prebuilt system libraries come
# with Debian's package and the page uses no emscripten ports.
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build-web}")"
jobs=$(nproc)

bash tools/deps.sh core web

# Debian's emscripten: its JavaScript tools find their modules there.
export NODE_PATH=/usr/share/nodejs
# Its system libraries (libc, libc++ with exceptions) come prebuilt in the
# package's cache, which is frozen: every library the page links is there,
# so the build reads them and writes nothing outside the build tree.

# stb_image, copied into the build tree: emscripten looks for headers in its
# own system root only.
mkdir -p "$out/include/stb"
cp /usr/include/stb/stb_image.h "$out/include/stb/"

# The game raises End as an exception: exceptions on, everywhere.
emcmake cmake -S . -B "$out/page" \
    -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_CXX_FLAGS="-fexceptions" \
    -DCMAKE_EXE_LINKER_FLAGS="-fexceptions" \
    -DBUILD_TESTING=OFF -DTORVANE_BUILD_GAME=OFF \
    -DSTB_INCLUDE_DIR="$out/include" >/dev/null
cmake --build "$out/page" -j"$jobs"
cp "$out/page/index.html" "$out/index.html"

size=$(stat -c %s "$out/index.html")
packed=$(gzip -9c "$out/index.html" | wc -c)
echo "build-web.sh: $out/index.html: $size bytes, $packed gzipped"
