# SPDX-License-Identifier: GPL-3.0-or-later
# The test suite, the benchmarks and the power-cut test's FUSE file system are built by default
# where what they need is installed (scripts/bootstrap test), and left out where it is not, so
# that the program builds with the run packages alone. scripts/build test turns each of them on,
# and then a missing package fails the configure instead of leaving its tests out.
find_package(GTest QUIET)
option(QUILLMERE_BUILD_TESTS "Build the test suite" ${GTest_FOUND})

find_package(benchmark QUIET)
option(QUILLMERE_BUILD_BENCH "Build the benchmarks" ${benchmark_FOUND})

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(QUILLMERE_FUSE3 QUIET fuse3)
endif()
option(QUILLMERE_BUILD_POWER_TEST "Build the power-cut test (FUSE)" ${QUILLMERE_FUSE3_FOUND})
