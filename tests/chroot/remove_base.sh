#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Removes chroot folders (and a half-made one beside each), refusing while anything is mounted
# inside: removing a chroot with the machine's /dev or /proc bound into it would empty those.
#   remove_base.sh DIR...
set -euo pipefail
for dir in "$@"; do
  for path in "$dir" "$dir.partial"; do
    [ -e "$path" ] || continue
    full=$(realpath "$path")
    if findmnt -rn -o TARGET | grep -q "^$full/"; then
      echo "remove_base: still mounted under $full:" >&2
      findmnt -rn -o TARGET | grep "^$full/" >&2
      exit 1
    fi
    rm -rf --one-file-system "$full"
  done
done
