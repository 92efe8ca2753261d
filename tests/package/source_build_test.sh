#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The source package built as Debian's builders build it, in a throwaway Debian 12 system ROOT
# (through tests/chroot/run_in_copy.sh): what its Build-Depends name installed from the archive
# with apt-get build-dep, nothing more, then dpkg-buildpackage as a user, not root. What it
# writes (.deb, .changes, .buildinfo, the source package again) and its log (.build, for blhc)
# go to OUT.
# The build varies nothing on purpose; reproducible.source_package builds it again with every
# variation it has and compares.
#   source_build_test.sh ROOT SOURCE_DIR OUT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$1
source=$2
out=$3
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
# shellcheck source=tests/package/build_in_root.sh
. "$here/build_in_root.sh"

install_build_depends "$root" "$source"
start=$(date +%s)
build_as_user "$root" "$source" builder 1000 /build TZ=UTC LANG=C.UTF-8 -- 022 parallel=2
echo "package.build_in_chroot: built in $(($(date +%s) - start)) s as user builder (1000)"
rm -rf --one-file-system "$out"
mkdir -p "$out"
cp "$root/build/"*.deb "$root/build/"*.changes "$root/build/"*.buildinfo "$root/build/"*.dsc "$root/build/"*.tar.* "$out/"
changes=$(basename "$root/build/"*.changes)
cp "$root/tmp/build-builder.log" "$out/${changes%.changes}.build"
ls "$out"
