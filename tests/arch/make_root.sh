#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Unpacks a Debian 12 minimal system of the architecture ARCH into DIR (debootstrap --foreign:
# nothing of it runs here to configure it), from the mirror this machine's apt uses, replacing
# whatever DIR held. The cross-built programs run under qemu on its libraries, as they would on
# a Debian system of that architecture; the cross compilers' own lack iconv's modules.
#   make_root.sh ARCH DIR
set -euo pipefail
chroot_scripts=$(cd "$(dirname "$0")/../chroot" && pwd)
arch=$1
root=$2
[ "$(id -u)" -eq 0 ] || { echo "skipped: debootstrap needs root"; exit 77; }
command -v debootstrap >/dev/null || { echo "make_root: debootstrap is missing (scripts/bootstrap test)" >&2; exit 1; }

bash "$chroot_scripts/remove_base.sh" "$root"
mkdir -p "$(dirname "$root")"
mirror=$(bash "$chroot_scripts/host_mirror.sh" bookworm)
start=$(date +%s)
debootstrap --arch="$arch" --foreign --variant=minbase bookworm "$root.partial" "$mirror" >"$root.log" 2>&1 ||
  { tail -20 "$root.log" >&2; echo "make_root: debootstrap --arch=$arch from $mirror failed" >&2; exit 1; }
mv "$root.partial" "$root"
echo "make_root: Debian 12 $arch from $mirror in $(($(date +%s) - start)) s, $(du -sxm "$root" | cut -f1) MB"
