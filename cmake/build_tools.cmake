# SPDX-License-Identifier: MIT
# The programs the build runs on the build machine: the glyph converter, the
# icon scaler, the icon packer and the catalogue converter. A native build builds them as part of
# itself. A cross build cannot run what it compiles, so it builds them once
# more for the build machine, with the build machine's compiler, as a small
# project of their own (tools/build_tools), and uses them under the same
# target names: the tables and icons they write are the same bytes either way.

include_guard(GLOBAL)

set(torvane_build_tools pcf2cpp scale_icon make_ico po2cpp)

if(CMAKE_CROSSCOMPILING)
    include(ExternalProject)
    set(torvane_build_tools_dir ${CMAKE_BINARY_DIR}/build_tools)
    ExternalProject_Add(torvane_build_tools
        SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/build_tools
        BINARY_DIR ${torvane_build_tools_dir}
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
        # Configured without the cross toolchain: the build machine's own compiler.
        CMAKE_CACHE_ARGS -DCMAKE_TOOLCHAIN_FILE:FILEPATH=
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${torvane_build_tools_dir}/pcf2cpp/pcf2cpp
                         ${torvane_build_tools_dir}/scale_icon/torvane-scale-icon
                         ${torvane_build_tools_dir}/make_ico/torvane-make-ico
                         ${torvane_build_tools_dir}/po2cpp/po2cpp)
    foreach(tool pcf2cpp:pcf2cpp/pcf2cpp torvane-scale-icon:scale_icon/torvane-scale-icon
                 torvane-make-ico:make_ico/torvane-make-ico po2cpp:po2cpp/po2cpp)
        string(REPLACE ":" ";" parts "${tool}")
        list(GET parts 0 name)
        list(GET parts 1 path)
        add_executable(${name} IMPORTED GLOBAL)
        set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${torvane_build_tools_dir}/${path})
        add_dependencies(${name} torvane_build_tools)
    endforeach()
endif()

# Makes the build tool in tools/<folder> available to the calling directory.
function(torvane_build_tool folder)
    get_property(added GLOBAL PROPERTY torvane_build_tool_${folder})
    if(NOT CMAKE_CROSSCOMPILING AND NOT added)
        set_property(GLOBAL PROPERTY torvane_build_tool_${folder} ON)
        add_subdirectory(${PROJECT_SOURCE_DIR}/tools/${folder} ${PROJECT_BINARY_DIR}/tools/${folder})
    endif()
endfunction()
