#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Qt window cross-built for ARCH against Debian's own Qt of that architecture, which multiarch
# installs beside the cross compiler in a throwaway Debian 12 system ROOT (a copy, through
# tests/chroot/run_in_copy.sh), with cmake/debian-cross.cmake; then started under qemu on the
# offscreen platform, where it must stay up. Its source is SOURCE_DIR's files as they stand.
#   qt_cross_test.sh ROOT SOURCE_DIR ARCH
set -euo pipefail
root=$1
source=$2
arch=$3
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
fail() { echo "qt_cross_test: $*" >&2; exit 1; }
# shellcheck source=tests/package/build_in_root.sh
. "$source/tests/package/build_in_root.sh"
multiarch=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
cpu=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_CPU 2>/dev/null)

start=$(date +%s)
in_chroot "$root" dpkg --add-architecture "$arch"
in_chroot "$root" apt-get update -qq
in_chroot "$root" apt-get install -y -qq --no-install-recommends "crossbuild-essential-$arch" cmake ninja-build \
  "qt6-base-dev:$arch" qt6-base-dev-tools "libgl-dev:$arch" >"$root/tmp/apt.log" 2>&1 ||
  { tail -30 "$root/tmp/apt.log" >&2; fail "qt6-base-dev:$arch does not install beside the cross compiler"; }
installed=$(date +%s)
mkdir "$root/src"
git -C "$source" ls-files -z --cached --others --exclude-standard | (cd "$source" && xargs -0 tar c) | tar x -C "$root/src"
in_chroot "$root" cmake -S /src -B /src/build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  --toolchain /src/cmake/debian-cross.cmake -DQUILLMERE_DEBIAN_ARCH="$arch" -DQUILLMERE_BUILD_TESTS=OFF \
  -DQUILLMERE_BUILD_BENCH=OFF -DQUILLMERE_BUILD_POWER_TEST=OFF >"$root/tmp/build.log" 2>&1 &&
  in_chroot "$root" env CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" \
    cmake --build /src/build --target quillmere >>"$root/tmp/build.log" 2>&1 ||
  { tail -40 "$root/tmp/build.log" >&2; fail "the window does not build for $arch"; }
program=$root/src/build/bin/quillmere
machine() { readelf -h "$1" | grep Machine:; }
[ "$(machine "$program")" = "$(machine "$root/usr/lib/$multiarch/libQt6Core.so.6")" ] ||
  fail "$program is not built for $arch: $(machine "$program")"
echo "qt_cross_test: qt6-base-dev:$arch installed in $((installed - start)) s, the window built in $(($(date +%s) - installed)) s"

# Under the emulator Qt does not find its plugins by itself: they are named.
mkdir -p "$root/tmp/home" "$root/tmp/runtime"
chmod 700 "$root/tmp/runtime"
qemu-"$cpu"-static -L "$root" -E QT_QPA_PLATFORM=offscreen -E "QT_PLUGIN_PATH=/usr/lib/$multiarch/qt6/plugins" \
  -E HOME=/tmp/home -E XDG_RUNTIME_DIR=/tmp/runtime "$program" >"$root/tmp/program.log" 2>&1 &
pid=$!
sleep 10
kill -0 "$pid" 2>/dev/null || { cat "$root/tmp/program.log" >&2; fail "the $arch window ended at start under qemu"; }
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "qt_cross_test: the $arch window started under qemu and stayed up"
