#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# piuparts installs the package into a copy of the Debian 12 base system BASE, removes and purges
# it, and fails on whatever it leaves behind or breaks. It runs in mount and process namespaces
# of its own, so that its mounts and processes end with it.
#   piuparts_test.sh BASE PACKAGES WORK
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
base=$1
packages=$2
work=$3
[ "$(id -u)" -eq 0 ] || { echo "skipped: piuparts needs root"; exit 77; }
command -v piuparts >/dev/null || { echo "package.piuparts: piuparts is missing (scripts/bootstrap package)" >&2; exit 1; }
mirror=$(bash "$here/../chroot/host_mirror.sh" bookworm)
rm -rf --one-file-system "$work"
mkdir -p "$work"
status=0
unshare --mount --pid --fork --kill-child --propagation private --mount-proc \
  piuparts --existing-chroot="$base" --distribution=bookworm --mirror="$mirror main" \
  --tmpdir="$work" --log-file="$work/piuparts.log" --no-eatmydata "$packages"/quillmere_*.deb \
  >/dev/null 2>&1 || status=$?
grep -E 'INFO: (PASS|FAIL)|ERROR:' "$work/piuparts.log" | tail -5 || true
if [ "$status" -ne 0 ]; then
  tail -60 "$work/piuparts.log" >&2
  echo "package.piuparts: piuparts failed with status $status" >&2
  exit 1
fi
echo "package.piuparts: installed, removed and purged cleanly"
