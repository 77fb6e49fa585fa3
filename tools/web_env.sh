# SPDX-License-Identifier: MIT
# What every emscripten build of the game needs, sourced by tools/build-web.sh
# and tools/check-web-core.sh with `out` set to the build folder:
#   web_configure SUBDIR BUILD_TYPE [CMAKE_ARG...]
# configures "$out/SUBDIR" with Debian's emscripten. Nothing is downloaded
# while building: emscripten's prebuilt system libraries come with Debian's
# package and the game uses no emscripten ports.

# Debian's emscripten: its JavaScript tools find their modules there.
export NODE_PATH=/usr/share/nodejs
# Its system libraries (libc, libc++ with exceptions) come prebuilt in the
# package's cache, which is frozen: every library the game links is there,
# so a build reads them and writes nothing outside the build tree.

# stb_image, copied into the build tree: emscripten looks for headers in its
# own system root only.
mkdir -p "$out/include/stb"
cp /usr/include/stb/stb_image.h "$out/include/stb/"

web_configure() {
    local dir="$1" type="$2"
    shift 2
    # The game raises End as an exception: exceptions on, everywhere.
    emcmake cmake -S . -B "$out/$dir" \
        -DCMAKE_BUILD_TYPE="$type" \
        -DCMAKE_CXX_FLAGS="-fexceptions" \
        -DCMAKE_EXE_LINKER_FLAGS="-fexceptions" \
        -DTORVANE_BUILD_GAME=OFF \
        -DSTB_INCLUDE_DIR="$out/include" "$@" >/dev/null
}
