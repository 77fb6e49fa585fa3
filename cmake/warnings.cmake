# SPDX-License-Identifier: MIT
# The warnings every target of ours is built with.
include_guard(GLOBAL)
add_library(torvane_warnings INTERFACE)
target_compile_options(torvane_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(TORVANE_WERROR)
    target_compile_options(torvane_warnings INTERFACE -Werror)
endif()
