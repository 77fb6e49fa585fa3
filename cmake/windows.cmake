# SPDX-License-Identifier: MIT
# What a Windows build needs before the layers are added. The header-only
# libraries come from the build machine's Debian packages (libstb-dev,
# libcli11-dev); the cross compiler cannot be pointed at /usr/include, which
# holds glibc's headers, so the few headers needed are copied into the build
# tree and found there.

include_guard(GLOBAL)

find_path(TORVANE_HOST_STB_DIR stb/stb_image.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          DOC "The build machine's stb headers (Debian: libstb-dev)")
find_path(TORVANE_HOST_CLI11_DIR CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          DOC "The build machine's CLI11 headers (Debian: libcli11-dev)")
if(NOT TORVANE_HOST_STB_DIR OR NOT TORVANE_HOST_CLI11_DIR)
    message(FATAL_ERROR "stb and CLI11 headers not found: install libstb-dev and libcli11-dev (tools/deps.sh)")
endif()

set(torvane_third_party ${CMAKE_BINARY_DIR}/third_party)
file(COPY ${TORVANE_HOST_STB_DIR}/stb/stb_image.h DESTINATION ${torvane_third_party}/stb)
file(COPY ${TORVANE_HOST_CLI11_DIR}/CLI DESTINATION ${torvane_third_party})
set(STB_INCLUDE_DIR ${torvane_third_party} CACHE PATH "stb headers for the Windows build" FORCE)
set(TORVANE_CLI11_INCLUDE_DIR ${torvane_third_party} CACHE PATH "CLI11 headers for the Windows build" FORCE)
