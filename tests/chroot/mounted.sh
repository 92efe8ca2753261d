#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Mounts a /proc and the machine's /dev into the Debian system ROOT, runs `bash TEST ROOT
# ARGUMENT...`, and unmounts them again however TEST ends. Meant to run in private mount and
# process namespaces (run_in_copy.sh), which undo the mounts even if this script is killed.
#   mounted.sh ROOT TEST [ARGUMENT...]
set -euo pipefail
root=$1
test=$2
shift 2
unmount() {
  umount -R "$root/dev" 2>/dev/null || true
  umount "$root/proc" 2>/dev/null || true
}
trap unmount EXIT
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
bash "$test" "$root" "$@"
