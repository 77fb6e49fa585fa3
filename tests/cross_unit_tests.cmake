# SPDX-License-Identifier: MIT
# The core's unit tests for a build that cannot run what it compiles here
# (Windows under Wine, WebAssembly under node): GoogleTest built from the
# sources Debian ships, and the test programs from the same sources as the
# Linux build's. The caller sets CMAKE_CROSSCOMPILING_EMULATOR first and adds
# one CTest test per program of TORVANE_CROSS_TEST_PROGRAMS.
#
# Not the shortest-number fallback's test: the fallback serves only a C++
# library without floating-point to_chars (where that test cannot build),
# and leans on the C library's correctly rounded strtod and printf, which
# the Windows one is not.

set(TORVANE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian: googletest, with libgtest-dev)")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TORVANE_GTEST_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(_tests ${CMAKE_SOURCE_DIR}/tests)
add_executable(torvane_core_tests ${_tests}/core/value_test.cpp ${_tests}/core/handlers_test.cpp
                                  ${_tests}/core/script_test.cpp)
target_link_libraries(torvane_core_tests PRIVATE torvane_scripted torvane_warnings gtest_main)
target_compile_definitions(torvane_core_tests PRIVATE TORVANE_GOLDEN_DIR="${_tests}/core/golden")
add_executable(torvane_ui_tests ${_tests}/ui/render_test.cpp ${_tests}/ui/message_box_test.cpp)
target_link_libraries(torvane_ui_tests PRIVATE torvane_host torvane_ui gtest_main torvane_warnings)
add_executable(torvane_host_tests ${_tests}/host/timer_schedule_test.cpp ${_tests}/host/session_test.cpp
                                  ${_tests}/host/recorder_test.cpp ${_tests}/host/language_test.cpp)
target_link_libraries(torvane_host_tests PRIVATE torvane_scripted torvane_pictures gtest_main torvane_warnings)
add_executable(torvane_pictures_tests ${_tests}/pictures/frame_pictures_test.cpp)
target_link_libraries(torvane_pictures_tests PRIVATE torvane_pictures torvane_ui torvane_warnings gtest_main)

set(TORVANE_CROSS_TEST_PROGRAMS torvane_core_tests torvane_ui_tests torvane_host_tests torvane_pictures_tests)
