# SPDX-License-Identifier: MIT
# Builds the Debian package of the build tree into a fresh folder:
#   cmake -DBUILD_DIR=<build> -DOUT=<folder> -DGAME=<ON|OFF> -P build_package.cmake
if(NOT GAME)
    message("SKIP: the game is not built, so there is nothing to package")
    return()
endif()
file(REMOVE_RECURSE "${OUT}")
execute_process(
    COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUT}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack failed: ${result}")
endif()
