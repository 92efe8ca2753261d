#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package's own tests (debian/tests) as Debian runs them, with autopkgtest, on the .deb built
# from the source package, in a throwaway Debian 12 system ROOT (through
# tests/chroot/run_in_copy.sh) that is the test bed itself (`-- null`).
#   autopkgtest_test.sh ROOT PACKAGES
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$1
packages=$2
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
# shellcheck source=tests/package/build_in_root.sh
. "$here/build_in_root.sh"

mkdir -p "$root/build"
cp "$packages"/quillmere_*.deb "$packages"/*.dsc "$packages"/*.tar.* "$root/build/"
in_chroot "$root" apt-get update -qq
in_chroot "$root" apt-get install -y -qq --no-install-recommends autopkgtest >"$root/tmp/apt.log" 2>&1 ||
  { tail -30 "$root/tmp/apt.log" >&2; echo "package.autopkgtest: autopkgtest does not install" >&2; exit 1; }
status=0
in_chroot "$root" sh -c 'cd /build && exec autopkgtest --output-dir=/tmp/autopkgtest ./quillmere_*.deb ./*.dsc -- null' \
  >"$root/tmp/autopkgtest.log" 2>&1 || status=$?
grep -E '^(driver|window) ' "$root/tmp/autopkgtest/summary" 2>/dev/null || true
if [ "$status" -ne 0 ]; then
  tail -60 "$root/tmp/autopkgtest.log" >&2
  echo "package.autopkgtest: autopkgtest failed with status $status" >&2
  exit 1
fi
echo "package.autopkgtest: debian/tests pass on the installed package"
