# SPDX-License-Identifier: MIT
# The version record: the entries of the program file's version resource.
# This table is the only place they are written down: the ELF note in the
# game, the Windows VERSIONINFO, the Debian package version, the desktop file
# and the AppStream release all take their values from here.
#
# torvane_version_entry(<key> <value>) adds one entry; the order of the calls
# is the order of the lines in the note.

include_guard(GLOBAL)

set(TORVANE_HOMEPAGE "https://torvane.invalid/" CACHE STRING
    "Web address of the game, written into the version record, the package and the metainfo")

# The player's only instruction, in the Comments entry: "knock down the
# bull that comes at you; the full-width z throws a straight punch". Two
# spaces after the full stop.
set(TORVANE_INSTRUCTION_JA "向かってくる牛を倒してください。  「ｚ」で正拳突き")


set(TORVANE_VERSION_KEYS "")
function(torvane_version_entry key value)
    if(key MATCHES "[=\n]" OR value MATCHES "\n")
        message(FATAL_ERROR "version record: ${key} cannot be written as one key=value line")
    endif()
    set(TORVANE_VERSION_${key} "${value}" PARENT_SCOPE)
    set(keys ${TORVANE_VERSION_KEYS})
    list(APPEND keys ${key})
    set(TORVANE_VERSION_KEYS "${keys}" PARENT_SCOPE)
endfunction()

# The string table (language 0411 Japanese, code page 04B0 Unicode).
torvane_version_entry(FileVersion       "1.00")
torvane_version_entry(ProductVersion    "1.00")
torvane_version_entry(ProductName       "TORVANE")
torvane_version_entry(InternalName      "TORVANE")
torvane_version_entry(OriginalFilename  "TORVANE.exe")
torvane_version_entry(Comments          "${TORVANE_HOMEPAGE}              ${TORVANE_INSTRUCTION_JA}")
# The fixed part of the record.
torvane_version_entry(FileVersionNumber    "1.0.0.0")
torvane_version_entry(ProductVersionNumber "1.0.0.0")
torvane_version_entry(Language          "0411")
torvane_version_entry(CodePage          "04B0")
torvane_version_entry(FileOS            "0x00000004")   # 32-bit Windows
torvane_version_entry(FileType          "0x00000001")   # application
torvane_version_entry(FileSubtype       "0x00000000")
torvane_version_entry(FileFlags         "0x00000000")   # no flags: not a debug, pre-release or patched build
torvane_version_entry(FileDate          "0x0000000000000000")   # no date

# The changelog's newest entry is this version; the day it came out, for the
# metainfo's release entry and the manual page, is the one the changelog
# gives (the record itself carries no date).
include(${PROJECT_SOURCE_DIR}/packaging/changelog.cmake)
set(TORVANE_CHANGELOG ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TORVANE_CHANGELOG})
torvane_check_changelog(${TORVANE_CHANGELOG} "${TORVANE_VERSION_ProductVersion}")
torvane_read_changelog(${TORVANE_CHANGELOG} torvane_changelog)
set(TORVANE_RELEASE_DATE "${torvane_changelog_DATE_${TORVANE_VERSION_ProductVersion}}")

# Writes the note source for the record: one ELF note, owner "Torvane", type 1
# (a version note), whose descriptor is the entries as UTF-8 key=value lines.
function(torvane_write_version_note template output)
    set(text "")
    foreach(key IN LISTS TORVANE_VERSION_KEYS)
        string(APPEND text "${key}=${TORVANE_VERSION_${key}}\n")
    endforeach()
    # Go through a file so the bytes reach the C++ source as numbers, whatever
    # the characters are.
    set(raw "${output}.txt")
    file(WRITE "${raw}" "${text}")
    file(SIZE "${raw}" TORVANE_VERSION_NOTE_SIZE)
    file(READ "${raw}" hex HEX)
    # Sixteen bytes to a line.
    set(bytes "")
    string(LENGTH "${hex}" length)
    set(at 0)
    while(at LESS length)
        string(SUBSTRING "${hex}" ${at} 32 line)
        string(REGEX REPLACE "(..)" "0x\\1," line "${line}")
        string(APPEND bytes "${line}\n        ")
        math(EXPR at "${at} + 32")
    endwhile()
    set(TORVANE_VERSION_NOTE_BYTES "${bytes}")
    configure_file("${template}" "${output}" @ONLY)
endfunction()

# Writes the Windows resource script of the program: its version resource
# (VERSIONINFO) from the record, and its icon from `icon_file`. The strings
# go in as UTF-8 under `#pragma code_page(65001)`, so the resource compiler
# stores them as the same characters in UTF-16; every resource is in
# Japanese, as the record's language says.
function(torvane_write_version_rc output icon_file)
    string(REPLACE "." "," file_version "${TORVANE_VERSION_FileVersionNumber}")
    string(REPLACE "." "," product_version "${TORVANE_VERSION_ProductVersionNumber}")
    math(EXPR language "0x${TORVANE_VERSION_Language}" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR code_page "0x${TORVANE_VERSION_CodePage}" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR primary_language "${language} & 0x3FF" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR sublanguage "${language} >> 10" OUTPUT_FORMAT HEXADECIMAL)
    set(text "// Generated from the version record table in cmake/version_record.cmake:\n")
    string(APPEND text "// edit the table, not this file.\n")
    string(APPEND text "#pragma code_page(65001)\n")
    string(APPEND text "LANGUAGE ${primary_language}, ${sublanguage}\n\n")
    string(APPEND text "1 ICON \"${icon_file}\"\n\n")
    string(APPEND text "1 VERSIONINFO\n")
    string(APPEND text "FILEVERSION ${file_version}\n")
    string(APPEND text "PRODUCTVERSION ${product_version}\n")
    string(APPEND text "FILEFLAGSMASK 0x3F\n")
    string(APPEND text "FILEFLAGS ${TORVANE_VERSION_FileFlags}\n")
    string(APPEND text "FILEOS ${TORVANE_VERSION_FileOS}\n")
    string(APPEND text "FILETYPE ${TORVANE_VERSION_FileType}\n")
    string(APPEND text "FILESUBTYPE ${TORVANE_VERSION_FileSubtype}\n")
    string(APPEND text "BEGIN\n    BLOCK \"StringFileInfo\"\n    BEGIN\n")
    string(APPEND text "        BLOCK \"${TORVANE_VERSION_Language}${TORVANE_VERSION_CodePage}\"\n        BEGIN\n")
    foreach(key Comments FileVersion InternalName OriginalFilename ProductName ProductVersion)
        # A backslash starts an escape in a resource string, and a quote
        # inside one is written twice.
        string(REPLACE "\\" "\\\\" value "${TORVANE_VERSION_${key}}")
        string(REPLACE "\"" "\"\"" value "${value}")
        string(APPEND text "            VALUE \"${key}\", \"${value}\"\n")
    endforeach()
    string(APPEND text "        END\n    END\n")
    string(APPEND text "    BLOCK \"VarFileInfo\"\n    BEGIN\n")
    string(APPEND text "        VALUE \"Translation\", ${language}, ${code_page}\n")
    string(APPEND text "    END\nEND\n")
    file(WRITE "${output}.new" "${text}")
    # Rewritten only when it changed, so the program is not relinked for nothing.
    file(COPY_FILE "${output}.new" "${output}" ONLY_IF_DIFFERENT)
endfunction()
