#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes a fresh Debian 12 minimal system (debootstrap --variant=minbase) in DIR, from the mirror
# this machine's apt uses, replacing whatever DIR held. The tests copy it for each chroot they
# need; it is made once per test run and removed at its end (remove_base.sh). With ARCH, one of
# that Debian architecture, unpacked only (debootstrap --foreign: none of its programs runs here
# to configure it): the libraries that the cross-built programs run on under qemu (tests/arch).
#   make_base.sh DIR [ARCH]
set -euo pipefail
here=$(dirname "$0")
base=$1
foreign=()
[ -z "${2:-}" ] || foreign=(--arch="$2" --foreign)
[ "$(id -u)" -eq 0 ] || { echo "skipped: debootstrap needs root"; exit 77; }
command -v debootstrap >/dev/null || { echo "make_base: debootstrap is missing (scripts/bootstrap test)" >&2; exit 1; }

bash "$here/remove_base.sh" "$base"
mkdir -p "$(dirname "$base")"
mirror=$(bash "$here/host_mirror.sh" bookworm)
start=$(date +%s)
debootstrap "${foreign[@]}" --variant=minbase bookworm "$base.partial" "$mirror" >"$base.log" 2>&1 ||
  { tail -20 "$base.log" >&2; echo "make_base: debootstrap ${foreign[*]} from $mirror failed" >&2; exit 1; }
mv "$base.partial" "$base"
echo "make_base: Debian 12 minbase ${2:-} from $mirror in $(($(date +%s) - start)) s, $(du -sxm "$base" | cut -f1) MB"
