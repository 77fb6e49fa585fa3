#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows program on Debian, cross-compiled with mingw-w64, into
# build-windows/: torvane.exe, the portable torvane-1.00-win64.zip and the
# installer torvane-1.00-win64-setup.exe. Installs what the build needs
# first (tools/deps/windows.txt; no Wine: nothing here runs the program).
#
#   tools/build-windows.sh [CMAKE_OPTION...]
#
# Warnings are errors (TORVANE_WERROR=OFF in the environment for a newer
# compiler with new warnings). tools/check-windows.sh builds the tests as
# well (TORVANE_WINDOWS_TESTS=ON) and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
tests=${TORVANE_WINDOWS_TESTS:-OFF}
werror=${TORVANE_WERROR:-ON}

bash tools/deps.sh windows

cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING="$tests" -DTORVANE_BUILD_GAME=OFF -DTORVANE_SANITIZE=OFF \
    -DTORVANE_WERROR="$werror" "$@"
cmake --build build-windows -j"$jobs"
(cd build-windows && cpack -G ZIP && cpack -G NSIS)
ls -l build-windows/torvane.exe build-windows/torvane-*-win64.zip build-windows/torvane-*-win64-setup.exe
