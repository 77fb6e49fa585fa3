# SPDX-License-Identifier: MIT
# Installing the game: the program with its version record, its manual
# page (in English and in Japanese), the desktop entry, the icon theme's icons, the AppStream metainfo,
# the copyright file and the changelog, and the Debian package built from
# all of it with CPack.

include(GNUInstallDirs)

# A game's program goes in the games folder beside bin (/usr/games), which
# is on the default path, so the desktop entry still starts it by name.
set(TORVANE_INSTALL_GAMESDIR games CACHE STRING "Where the game's program is installed, under the prefix")

# The reverse-DNS id the desktop file and the metainfo are named after.
set(TORVANE_APP_ID "io.github.torvane.Torvane")
set(TORVANE_MAINTAINER "Torvane developers <torvane@torvane.invalid>" CACHE STRING
    "Maintainer written into the Debian package")

# The metainfo points at the screenshot on the web site, next to the homepage.
set(torvane_site "${TORVANE_HOMEPAGE}")
if(NOT torvane_site MATCHES "/$")
    string(APPEND torvane_site "/")
endif()
set(TORVANE_SCREENSHOT_URL "${torvane_site}screenshot.png")

# --- The version record, as an ELF note in the program ----------------------
# An object library, so the note's object file always goes into the program
# even though nothing in the game refers to it.
set(torvane_generated ${CMAKE_BINARY_DIR}/packaging)
torvane_write_version_note(${CMAKE_SOURCE_DIR}/platform/version/version_note.cpp.in
                           ${torvane_generated}/version_note.cpp)
add_library(torvane_version OBJECT ${torvane_generated}/version_note.cpp)
target_link_libraries(torvane_version PRIVATE torvane_warnings)

if(TARGET torvane)
    target_link_libraries(torvane PRIVATE torvane_version)
    install(TARGETS torvane RUNTIME DESTINATION ${TORVANE_INSTALL_GAMESDIR})
    # A stripped program keeps the compilers' names in .comment; a packaged
    # one has no use for them.
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TORVANE_INSTALL_GAMESDIR}/torvane\"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()

# --- Hardening, as Debian builds its programs ----------------------------------------
# Checked buffer functions in every library the program is made of (they need
# the optimiser, so not in a debug build, whose sanitizers check more), and
# its relocations read-only once it has started.
set_property(TARGET torvane_warnings APPEND PROPERTY INTERFACE_COMPILE_OPTIONS
             "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
if(TARGET torvane)
    set_property(TARGET torvane APPEND PROPERTY LINK_OPTIONS "LINKER:-z,relro,-z,now")
endif()

# --- The manual page and the changelog, compressed as Debian keeps them ---------
# gzip -n leaves out the name and the time, so the same text gives the same
# bytes; -9 is the compression Debian's tools expect.
find_program(TORVANE_GZIP gzip REQUIRED)
function(torvane_gzip input output)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${TORVANE_GZIP} -9nc ${input} > ${output}
        DEPENDS ${input}
        COMMENT "Compressing ${output}")
endfunction()

set(TORVANE_MANUAL ${torvane_generated}/torvane.6)
configure_file(${CMAKE_SOURCE_DIR}/packaging/torvane.6.in ${TORVANE_MANUAL} @ONLY)
torvane_gzip(${TORVANE_MANUAL} ${TORVANE_MANUAL}.gz)
install(FILES ${TORVANE_MANUAL}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The same page in Japanese, where man -L ja (or a Japanese locale) finds it.
set(TORVANE_MANUAL_JA ${torvane_generated}/ja/torvane.6)
configure_file(${CMAKE_SOURCE_DIR}/packaging/torvane.ja.6.in ${TORVANE_MANUAL_JA} @ONLY)
torvane_gzip(${TORVANE_MANUAL_JA} ${TORVANE_MANUAL_JA}.gz)
install(FILES ${TORVANE_MANUAL_JA}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man6)

set(TORVANE_DEBIAN_CHANGELOG ${torvane_generated}/changelog)
torvane_write_debian_changelog(${TORVANE_CHANGELOG} torvane "${TORVANE_MAINTAINER}" ${TORVANE_DEBIAN_CHANGELOG})
torvane_gzip(${TORVANE_DEBIAN_CHANGELOG} ${TORVANE_DEBIAN_CHANGELOG}.gz)
install(FILES ${TORVANE_DEBIAN_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_target(torvane_docs ALL DEPENDS ${TORVANE_MANUAL}.gz ${TORVANE_MANUAL_JA}.gz ${TORVANE_DEBIAN_CHANGELOG}.gz)

# --- Icons -------------------------------------------------------------------
# assets/icon.png is the 32x32 icon; the larger sizes are whole-number
# enlargements of it, pixel for pixel, made at build time.
torvane_build_tool(scale_icon)
set(TORVANE_ICON_SOURCE ${CMAKE_SOURCE_DIR}/assets/icon.png)
set(TORVANE_ICON_SIZES 32 64 128 256)
if(EXISTS ${TORVANE_ICON_SOURCE})
    set(torvane_icon_files "")
    foreach(size IN LISTS TORVANE_ICON_SIZES)
        math(EXPR factor "${size} / 32")
        set(dir ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps)
        add_custom_command(
            OUTPUT ${dir}/torvane.png
            COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
            COMMAND torvane-scale-icon ${TORVANE_ICON_SOURCE} 32 ${factor} ${dir}/torvane.png
            DEPENDS torvane-scale-icon ${TORVANE_ICON_SOURCE}
            COMMENT "Icon ${size}x${size}"
            VERBATIM)
        list(APPEND torvane_icon_files ${dir}/torvane.png)
        install(FILES ${dir}/torvane.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(torvane_icons ALL DEPENDS ${torvane_icon_files})
else()
    message(WARNING "assets/icon.png is missing: the install will have no icon")
endif()

# --- Desktop entry, metainfo, screenshot ---------------------------------------
set(TORVANE_DESKTOP_FILE ${TORVANE_APP_ID}.desktop)
set(TORVANE_METAINFO_FILE ${TORVANE_APP_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${TORVANE_DESKTOP_FILE}.in
               ${torvane_generated}/${TORVANE_DESKTOP_FILE} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${TORVANE_METAINFO_FILE}.in
               ${torvane_generated}/${TORVANE_METAINFO_FILE} @ONLY)
install(FILES ${torvane_generated}/${TORVANE_DESKTOP_FILE}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${torvane_generated}/${TORVANE_METAINFO_FILE}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The licences, as Debian's machine-readable copyright file: ours, and those of
# the font glyphs and the PNG decoder built into the program.
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${torvane_generated}/copyright @ONLY)
install(FILES ${torvane_generated}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The metainfo's screenshot, also shipped with the game's documentation.
set(TORVANE_SCREENSHOT_SOURCE ${CMAKE_SOURCE_DIR}/docs/screenshot.png)
install(FILES ${TORVANE_SCREENSHOT_SOURCE} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# --- The Debian package ----------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torvane)
set(CPACK_PACKAGE_VERSION "${TORVANE_VERSION_ProductVersion}")
set(CPACK_PACKAGE_VENDOR "Torvane developers")
set(CPACK_PACKAGE_CONTACT "${TORVANE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TORVANE_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reflex game: knock down the charging bull with one punch")
set(CPACK_PACKAGE_DESCRIPTION
    "A karateka stands at the left of a small window and a bull charges at\nhim from the right. Press Z at the right moment to throw a straight\npunch and knock the bull down.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TORVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links against (the C and C++ runtimes) become
# Depends through dpkg-shlibdeps; nothing is bundled. The display's
# libraries it loads itself when first needed (platform/sdl/on_demand.h),
# out of dpkg-shlibdeps' sight: SDL2, Xlib and its MIT-SHM and RandR
# libraries, Wayland's client and cursor libraries and xkbcommon, named
# here at the releases whose calls the game makes (SDL_GetWindowSizeInPixels
# came with SDL 2.26, RandR's monitors with libXrandr 1.5,
# wl_proxy_marshal_array_flags with Wayland 1.20).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-2.0-0 (>= 2.26.0), libx11-6, libxext6, libxrandr2 (>= 2:1.5.0), libwayland-client0 (>= 1.20.0), libwayland-cursor0, libxkbcommon0")
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")
include(CPack)
