#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The source package built a second time, in another throwaway Debian 12 system ROOT (through
# tests/chroot/run_in_copy.sh), with what reprotest varies changed against the first build
# (package.build_in_chroot, whose results are in FIRST): the clock a year and a month ahead
# (faketime), the time zone, the locale, the umask, the build path, the user, its ids and its home,
# the number of jobs. The .deb must be the same, byte for byte; diffoscope shows what differs.
#   source_package_test.sh ROOT FIRST
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$1
first=$2
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
# shellcheck source=tests/package/build_in_root.sh
. "$here/../package/build_in_root.sh"

install_build_depends "$root" "$first" faketime locales
sed -i 's/^# *fr_CH.UTF-8 UTF-8/fr_CH.UTF-8 UTF-8/' "$root/etc/locale.gen"
in_chroot "$root" locale-gen >/dev/null
# The clock the second build sees is the one asked for.
ahead=$(in_chroot "$root" faketime '+398 days' date +%s)
[ "$ahead" -gt $(($(date +%s) + 397 * 86400)) ] || { echo "reproducible.source_package: faketime does not move the clock" >&2; exit 1; }
start=$(date +%s)
build_as_user "$root" "$first" another-builder 2345 /var/tmp/a/much/longer/build/path \
  TZ=XXX-14 LANG=fr_CH.UTF-8 LC_ALL=fr_CH.UTF-8 -- 002 parallel=1 faketime '+398 days'
echo "reproducible.source_package: built again in $(($(date +%s) - start)) s"

deb=$(basename "$first"/quillmere_*_amd64.deb)
if cmp -s "$first/$deb" "$root/build/$deb"; then
  echo "reproducible.source_package: $deb is the same, $(sha256sum <"$first/$deb" | cut -c1-16)"
  exit 0
fi
echo "reproducible.source_package: $deb differs:" >&2
diffoscope --max-report-size=200000 "$first/$deb" "$root/build/$deb" >&2 || true
exit 1
