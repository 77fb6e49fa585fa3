# SPDX-License-Identifier: MIT
# Authenticode signing of the Windows files with osslsigncode, when the
# environment names a certificate and its key (PEM files):
#   TORVANE_SIGN_CERT      the certificate, with its chain
#   TORVANE_SIGN_KEY       its private key
#   TORVANE_SIGN_PASSFILE  a file holding the key's passphrase, if it has one
# Without them nothing is signed. Run by CPack before it packs (the staged
# torvane.exe, so that the zip and the installer carry the signed program)
# and after (the installer itself); or by hand:
#   cmake -DFILES="a.exe;b.exe" -P windows_sign.cmake

if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.20)
endif()

if("$ENV{TORVANE_SIGN_CERT}" STREQUAL "" AND "$ENV{TORVANE_SIGN_KEY}" STREQUAL "")
    return()
endif()
if("$ENV{TORVANE_SIGN_CERT}" STREQUAL "" OR "$ENV{TORVANE_SIGN_KEY}" STREQUAL "")
    message(FATAL_ERROR "signing needs both TORVANE_SIGN_CERT and TORVANE_SIGN_KEY")
endif()

# Which files: given by hand; after packing, the installers CPack made;
# before packing, the program in the staged tree.
set(files "")
if(DEFINED FILES)
    set(files ${FILES})
elseif(DEFINED CPACK_PACKAGE_FILES)
    foreach(file IN LISTS CPACK_PACKAGE_FILES)
        if(file MATCHES "\\.exe$")
            list(APPEND files "${file}")
        endif()
    endforeach()
elseif(DEFINED CPACK_TEMPORARY_INSTALL_DIRECTORY)
    file(GLOB_RECURSE files "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/torvane.exe")
    if(files STREQUAL "")
        message(FATAL_ERROR "no torvane.exe to sign under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
    endif()
endif()

find_program(OSSLSIGNCODE osslsigncode)
if(NOT OSSLSIGNCODE)
    message(FATAL_ERROR "signing needs osslsigncode (tools/deps.sh windows)")
endif()
set(passphrase "")
if(NOT "$ENV{TORVANE_SIGN_PASSFILE}" STREQUAL "")
    set(passphrase -readpass "$ENV{TORVANE_SIGN_PASSFILE}")
endif()
# The name and address Windows shows in its prompt for a signed program.
if(NOT DEFINED TORVANE_SIGN_URL)
    set(TORVANE_SIGN_URL "${CPACK_PACKAGE_HOMEPAGE_URL}")
endif()
set(url "")
if(NOT TORVANE_SIGN_URL STREQUAL "")
    set(url -i "${TORVANE_SIGN_URL}")
endif()
# A signature carries the time it was made. With SOURCE_DATE_EPOCH set (a
# release sets it to the commit's time) that is the time it says, so that the
# same commit signed with the same key gives the same bytes. Windows does
# not rely on that time: without a timestamp server's countersignature (none
# is asked for: the build reaches no network) it checks the certificate on
# the day the program runs, so the signature is good while the certificate is.
set(time "")
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(time -time "$ENV{SOURCE_DATE_EPOCH}")
endif()

foreach(file IN LISTS files)
    # osslsigncode writes a new file; the signed one then takes the old one's place.
    execute_process(
        COMMAND ${OSSLSIGNCODE} sign -certs "$ENV{TORVANE_SIGN_CERT}" -key "$ENV{TORVANE_SIGN_KEY}" ${passphrase}
                -h sha256 -n Torvane ${url} ${time} -in "${file}" -out "${file}.signed"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        file(REMOVE "${file}.signed")
        message(FATAL_ERROR "signing ${file} failed:\n${output}")
    endif()
    file(RENAME "${file}.signed" "${file}")
    message(STATUS "Signed ${file}")
endforeach()
