# SPDX-License-Identifier: MIT
# Installs the build tree into a fresh staging folder as if to /usr:
#   cmake -DBUILD_DIR=<build> -DSTAGE=<folder> -P stage.cmake
file(REMOVE_RECURSE "${STAGE}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE}
            ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "install into ${STAGE} failed: ${result}")
endif()
