# SPDX-License-Identifier: MIT
# The Windows program's resources and its packages: the icon and the version
# resource in torvane.exe, the portable zip, and the installer (NSIS) with
# its Start-menu shortcut and uninstaller, built with CPack.

set(torvane_generated ${CMAKE_BINARY_DIR}/packaging)

# --- Icon ----------------------------------------------------------------------
# assets/icon.png is the 32x32 icon; the larger sizes are whole-number
# enlargements of it, pixel for pixel, all packed into one icon file.
torvane_build_tool(scale_icon)
torvane_build_tool(make_ico)
set(TORVANE_ICON_SOURCE ${CMAKE_SOURCE_DIR}/assets/icon.png)
set(TORVANE_ICON_SIZES 32 64 128 256)
set(torvane_icon_pngs "")
foreach(size IN LISTS TORVANE_ICON_SIZES)
    math(EXPR factor "${size} / 32")
    set(png ${CMAKE_BINARY_DIR}/icons/torvane-${size}.png)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
        COMMAND torvane-scale-icon ${TORVANE_ICON_SOURCE} 32 ${factor} ${png}
        DEPENDS torvane-scale-icon ${TORVANE_ICON_SOURCE}
        COMMENT "Icon ${size}x${size}"
        VERBATIM)
    list(APPEND torvane_icon_pngs ${png})
endforeach()
set(TORVANE_ICO ${torvane_generated}/torvane.ico)
add_custom_command(
    OUTPUT ${TORVANE_ICO}
    COMMAND torvane-make-ico ${TORVANE_ICO} ${torvane_icon_pngs}
    DEPENDS torvane-make-ico ${torvane_icon_pngs}
    COMMENT "Packing the program icon"
    VERBATIM)
add_custom_target(torvane_icon DEPENDS ${TORVANE_ICO})

# --- Resources -------------------------------------------------------------------
set(torvane_rc ${torvane_generated}/torvane.rc)
torvane_write_version_rc(${torvane_rc} ${TORVANE_ICO})
target_sources(torvane PRIVATE ${torvane_rc})
# The code page on the command line too, for resource compilers that do not
# read the pragma; and the icon, which the script names, is built first.
set_source_files_properties(${torvane_rc} TARGET_DIRECTORY torvane PROPERTIES
                            OBJECT_DEPENDS ${TORVANE_ICO} COMPILE_OPTIONS "-c;65001")
add_dependencies(torvane torvane_icon)

# --- Packages ----------------------------------------------------------------------
install(TARGETS torvane RUNTIME DESTINATION .)
configure_file(${CMAKE_SOURCE_DIR}/packaging/README-windows.txt.in ${torvane_generated}/README.txt
               @ONLY NEWLINE_STYLE CRLF)
# The licence beside the read-me, as a Windows text file (CRLF) that
# Notepad shows as it should.
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${torvane_generated}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${torvane_generated}/README.txt ${torvane_generated}/LICENSE.txt DESTINATION .)

set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME torvane)
set(CPACK_PACKAGE_VERSION "${TORVANE_VERSION_ProductVersion}")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_VENDOR "Torvane")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TORVANE_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reflex game: knock down the charging bull with one punch")
set(CPACK_STRIP_FILES ON)
# The installer's own name ends in -setup; the zip's does not
# (cmake/windows_cpack.cmake, read by CPack for each package).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/windows_cpack.cmake)
# Authenticode signatures, when the environment names a certificate and its
# key (packaging/windows_sign.cmake): the program before it is packed, the
# installer once it is made.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/windows_sign.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/windows_sign.cmake)

# The installer: 64-bit (its 32-bit stub would need a 32-bit Windows layer
# to run), into Program Files\Torvane, a Start-menu shortcut, and an entry
# under the installed programs whose uninstaller removes it all again.
# Its licence page shows the MIT licence before anything is installed.
set(CPACK_RESOURCE_FILE_LICENSE ${torvane_generated}/LICENSE.txt)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Torvane)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Torvane)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# The installer keeps no file dates (the installed files take the day they
# are installed), so that the same commit makes the same installer.
set(CPACK_NSIS_DEFINES "  Target amd64-unicode\n  SetDateSave off")
set(CPACK_NSIS_PACKAGE_NAME Torvane)
set(CPACK_NSIS_DISPLAY_NAME Torvane)
set(CPACK_PACKAGE_EXECUTABLES torvane Torvane)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALLED_ICON_NAME torvane.exe)
set(CPACK_NSIS_MUI_ICON ${TORVANE_ICO})
set(CPACK_NSIS_MUI_UNIICON ${TORVANE_ICO})
set(CPACK_NSIS_URL_INFO_ABOUT "${TORVANE_HOMEPAGE}")
# The uninstaller removes the program file first, before anything else: a
# running program's file cannot be removed (Windows keeps it open), and the
# folder would stay behind with nothing left to uninstall it. So when that
# fails the game is running, and the uninstaller says so (a box; none with
# /S), ends with status 2 and has removed nothing. NSIS uninstallers run
# from a copy of themselves, so the status reaches a caller that starts it
# with _?=INSTDIR, as NSIS describes. Then the install folder's key,
# Software\Torvane, goes whole (the template leaves the vendor key).
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
  ClearErrors
  Delete \"$INSTDIR\\torvane.exe\"
  IfErrors 0 torvane_removed
    MessageBox MB_OK|MB_ICONSTOP \"Torvane is running. Close the game, then uninstall it again.\" /SD IDOK
    SetErrorLevel 2
    Abort
  torvane_removed:
  DeleteRegKey SHCTX \"Software\\Torvane\"")
include(CPack)
