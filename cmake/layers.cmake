# SPDX-License-Identifier: MIT
# The layers of the program, each a CMake target, and the rule that makes the
# build enforce their order. Every layer's headers are reached as
# "<folder>/<file>.h" through an include directory that holds that one
# folder alone (a link to it in the build tree), and a target gets it only
# by linking the layer. So a file that includes a header of a layer above
# its own, or of a backend beside it, fails to build.
#
#   runtime/           the language runtime: game values, errors, the random
#                      sequence, the services handlers call
#   ui/                the form, its controls and description, the pictures,
#                      the renderer
#   game/              Form1: its variables and handlers
#   host/              the platform-free host core: dispatcher, timer
#                      schedule, session, script reader, recorder
#   platform/xkb/      the keys of a Linux keyboard, under x11 and wayland
#   platform/<name>/   one backend each: scripted, sdl, wayland, x11, win32,
#                      web
#   platform/linux/    the Linux program: chooses between x11, wayland and
#                      sdl, above them (no backend sees another)

# Gives `target` the include directory of the layer in `folder` (relative to
# the source tree), PUBLIC so that what links the target sees it too.
function(torvane_layer target folder)
    string(REPLACE "/" "_" key "${folder}")
    set(root "${PROJECT_BINARY_DIR}/layers/${key}")
    set(link "${root}/${folder}")
    if(NOT EXISTS "${link}")
        get_filename_component(parent "${link}" DIRECTORY)
        file(MAKE_DIRECTORY "${parent}")
        file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${link}" SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC "${root}")
endfunction()
