# SPDX-License-Identifier: GPL-3.0-or-later
# GoogleTest for a cross-build: Debian's sources (package googletest, /usr/src/googletest) built
# with the cross compilers, since the packaged libraries are for the build machine.
if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
  set(GTest_FOUND FALSE)
  if(GTest_FIND_REQUIRED)
    message(FATAL_ERROR "GoogleTest's sources are missing from /usr/src/googletest (package googletest)")
  endif()
  return()
endif()
if(NOT TARGET GTest::gtest_main)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
set(GTest_FOUND TRUE)
# Test lists are read when ctest runs, under the emulator, not while building.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
