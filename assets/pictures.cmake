# SPDX-License-Identifier: MIT
# The thirteen frame pictures and the icon, built into the program. The PNG
# files here are drawn by tools/draw_frames; the build only embeds what is
# committed (ui/CMakeLists.txt, with assets/embed_pictures.cmake).

# The frame pictures, the one list of them: the bull's five and the
# karateka's eight. Each is named after the frame image control that holds it
# on the form (usi3 is usi(3)); the decoder knows a frame by this list.
set(TORVANE_FRAMES
    usi1 usi2 usi3 usi4 usi5
    hito1 hito2 hito3 hito4 hito5 hito6 hito7 hito8)
set(TORVANE_PICTURES ${TORVANE_FRAMES} icon)

set(picture_files "")
foreach(name IN LISTS TORVANE_PICTURES)
    list(APPEND picture_files ${CMAKE_CURRENT_LIST_DIR}/${name}.png)
endforeach()
