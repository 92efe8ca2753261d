#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds the core, the driver and their tests for the Debian architecture ARCH into BUILD
# with Debian's cross compiler (cmake/debian-cross.cmake), and runs every test there under qemu
# on the Debian system ROOT (tests/chroot/make_base.sh ROOT ARCH). DRIVER and GENERATOR are this
# machine's: the cross-built driver must write what DRIVER writes.
#   cross_test.sh ARCH SOURCE_DIR BUILD ROOT DRIVER GENERATOR
set -euo pipefail
arch=$1
source=$2
build=$3
root=$4
driver=$5
generator=$6
fail() { echo "cross_test: $*" >&2; exit 1; }
compiler=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)-g++
command -v "$compiler" >/dev/null || fail "$compiler is missing (scripts/bootstrap test)"

mkdir -p "$build"
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release --toolchain "$source/cmake/debian-cross.cmake" \
  -DQUILLMERE_DEBIAN_ARCH="$arch" -DQUILLMERE_DEBIAN_ROOT="$root" \
  -DQUILLMERE_REFERENCE_DRIVER="$driver" -DQUILLMERE_REFERENCE_GENERATOR="$generator" \
  -DQUILLMERE_BUILD_SHELL=OFF -DQUILLMERE_BUILD_TESTS=ON -DQUILLMERE_BUILD_BENCH=OFF \
  -DQUILLMERE_BUILD_POWER_TEST=OFF >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; fail "configuring failed"; }
start=$(date +%s)
cmake --build "$build" >"$build/build.log" 2>&1 || { tail -40 "$build/build.log" >&2; fail "building failed"; }
echo "cross_test: $arch built in $(($(date +%s) - start)) s"
ctest --test-dir "$build" --output-on-failure --no-tests=error
