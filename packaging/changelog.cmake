# SPDX-License-Identifier: MIT
# The changelog, CHANGELOG.md: each release a "## VERSION (YYYY-MM-DD)"
# heading and "- " items whose further lines are indented by two spaces.
# Read by the build for the newest release's version and date, and
# rewritten in Debian's changelog layout for the package. Also runs as a
# script, to check a changelog against a version:
#   cmake -DCHANGELOG=<file> -DVERSION=<version> -P changelog.cmake

include_guard(GLOBAL)
if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.20)
endif()

# Items are copied line for line into the Debian changelog, four columns in;
# Debian's tools want its lines shorter than 80 columns.
set(TORVANE_CHANGELOG_WIDTH 74)

# CMake lists split at ";" and keep "[...]" together, so those three
# characters travel through the line list as stand-ins.
function(_torvane_changelog_lines file out)
    file(READ "${file}" text)
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "[" "<open>" text "${text}")
    string(REPLACE "]" "<close>" text "${text}")
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(_torvane_changelog_restore line out)
    string(REPLACE "<semicolon>" ";" line "${line}")
    string(REPLACE "<open>" "[" line "${line}")
    string(REPLACE "<close>" "]" line "${line}")
    set(${out} "${line}" PARENT_SCOPE)
endfunction()

# Reads `file` into releases, newest first: sets <prefix>_VERSIONS and, for
# each version V, <prefix>_DATE_V and <prefix>_ITEMS_V (the item lines, the
# first of each item starting "- "). Stops the build on a line that fits
# none of the forms, so that the package's changelog is never garbled.
function(torvane_read_changelog file prefix)
    _torvane_changelog_lines("${file}" lines)
    set(versions "")
    set(version "")
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(line MATCHES "^## ([0-9][0-9A-Za-z.+~]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
            set(version "${CMAKE_MATCH_1}")
            if(version IN_LIST versions)
                message(FATAL_ERROR "${file}:${number}: a second entry for ${version}")
            endif()
            list(APPEND versions "${version}")
            set(${prefix}_DATE_${version} "${CMAKE_MATCH_2}" PARENT_SCOPE)
            set(items_${version} "")
        elseif(line MATCHES "^## ")
            message(FATAL_ERROR "${file}:${number}: a release heading is \"## VERSION (YYYY-MM-DD)\": ${line}")
        elseif(version STREQUAL "" OR line STREQUAL "")
            # The introduction before the first release, and the blank lines.
        elseif(line MATCHES "^(- |  )[^ ]")
            if(line MATCHES "^  " AND items_${version} STREQUAL "")
                message(FATAL_ERROR "${file}:${number}: an indented line before the first item of ${version}")
            endif()
            _torvane_changelog_restore("${line}" plain)
            string(LENGTH "${plain}" length)
            if(length GREATER TORVANE_CHANGELOG_WIDTH)
                message(FATAL_ERROR
                        "${file}:${number}: longer than ${TORVANE_CHANGELOG_WIDTH} characters: ${plain}")
            endif()
            list(APPEND items_${version} "${line}")
        else()
            message(FATAL_ERROR "${file}:${number}: neither an item (\"- \") nor its indented next line: ${line}")
        endif()
    endforeach()
    if(versions STREQUAL "")
        message(FATAL_ERROR "${file}: no release (\"## VERSION (YYYY-MM-DD)\")")
    endif()
    foreach(v IN LISTS versions)
        if(items_${v} STREQUAL "")
            message(FATAL_ERROR "${file}: the entry for ${v} lists nothing")
        endif()
        set(${prefix}_ITEMS_${v} "${items_${v}}" PARENT_SCOPE)
    endforeach()
    set(${prefix}_VERSIONS "${versions}" PARENT_SCOPE)
endfunction()

# The newest release must be the version being built.
function(torvane_check_changelog file version)
    torvane_read_changelog("${file}" log)
    list(GET log_VERSIONS 0 newest)
    if(NOT newest STREQUAL version)
        message(FATAL_ERROR "${file}: the newest entry is ${newest}, but the version record says ${version}: "
                            "add an entry for ${version} at the top")
    endif()
endfunction()

# "YYYY-MM-DD" as the date of a Debian changelog trailer, at midnight UTC:
# "Fri, 18 Dec 2026 00:00:00 +0000".
function(_torvane_rfc2822_date date out)
    string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" ok "${date}")
    math(EXPR y "${CMAKE_MATCH_1}")
    math(EXPR m "${CMAKE_MATCH_2}")
    math(EXPR d "${CMAKE_MATCH_3}")
    # Days since 1970-01-01 of the proleptic Gregorian calendar, with the
    # year counted from March so that the leap day comes last.
    if(m LESS_EQUAL 2)
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR era "${y} / 400")
    math(EXPR yoe "${y} - ${era} * 400")
    if(m GREATER 2)
        math(EXPR mp "${m} - 3")
    else()
        math(EXPR mp "${m} + 9")
    endif()
    math(EXPR doy "(153 * ${mp} + 2) / 5 + ${d} - 1")
    math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
    math(EXPR days "${era} * 146097 + ${doe} - 719468")
    # 1970-01-01 was a Thursday.
    math(EXPR weekday "(${days} + 4) % 7")
    set(names Sun Mon Tue Wed Thu Fri Sat)
    list(GET names ${weekday} day_name)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    math(EXPR month_index "${CMAKE_MATCH_2} - 1")
    list(GET months ${month_index} month_name)
    set(${out} "${day_name}, ${CMAKE_MATCH_3} ${month_name} ${CMAKE_MATCH_1} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# Writes the changelog in Debian's layout: one stanza a release, its items
# as "  * " lines, signed by `maintainer` on the release's day.
function(torvane_write_debian_changelog file package maintainer output)
    torvane_read_changelog("${file}" log)
    set(text "")
    foreach(v IN LISTS log_VERSIONS)
        string(APPEND text "${package} (${v}) unstable; urgency=medium\n\n")
        foreach(line IN LISTS log_ITEMS_${v})
            _torvane_changelog_restore("${line}" line)
            if(line MATCHES "^- (.*)$")
                string(APPEND text "  * ${CMAKE_MATCH_1}\n")
            else()
                string(APPEND text "  ${line}\n")
            endif()
        endforeach()
        _torvane_rfc2822_date("${log_DATE_${v}}" date)
        string(APPEND text "\n -- ${maintainer}  ${date}\n\n")
    endforeach()
    string(REGEX REPLACE "\n\n$" "\n" text "${text}")
    file(WRITE "${output}" "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    torvane_check_changelog("${CHANGELOG}" "${VERSION}")
endif()
