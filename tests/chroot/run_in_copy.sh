#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs TEST against a throwaway copy of the Debian base system BASE (make_base.sh), made at
# DIR/root. TEST runs on this machine as `bash TEST ROOT ARGUMENT...` and acts inside the copy
# with chroot. It runs in mount and process namespaces of its own, in which the copy has a /proc
# and the machine's /dev mounted: whatever is mounted or started there ends with TEST, also when
# it fails or is killed, and nothing is ever mounted on the machine itself. The copy is removed
# afterwards.
#   run_in_copy.sh BASE DIR TEST [ARGUMENT...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
base=$1
dir=$2
shift 2
[ "$(id -u)" -eq 0 ] || { echo "skipped: a chroot needs root"; exit 77; }
[ -x "$base/usr/bin/apt-get" ] || { echo "run_in_copy: no base system in $base" >&2; exit 1; }

mkdir -p "$dir"
root=$(realpath "$dir")/root
bash "$here/remove_base.sh" "$root"
trap 'bash "$here/remove_base.sh" "$root"' EXIT
cp -a --reflink=auto "$base" "$root"
unshare --mount --pid --fork --kill-child --propagation private --mount-proc \
  bash "$here/mounted.sh" "$root" "$@" &
namespaces=$!
# unshare ignores SIGTERM and SIGINT while its child runs; killed, it takes the namespaces'
# first process and so everything in them along.
trap 'kill -KILL "$namespaces" 2>/dev/null || true' TERM INT HUP
status=0
wait "$namespaces" || status=$?
while kill -0 "$namespaces" 2>/dev/null; do
  wait "$namespaces" || status=$?
done
exit "$status"
