#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A newcomer's first command on a fresh Debian 12 minimal system ROOT (run through
# tests/chroot/run_in_copy.sh): the repository's current commit cloned into it, then
# `scripts/run` until the window's process is up, on the offscreen platform. Reports how long
# that took and how much it installed into /usr, and fails past 1200 MB.
#   first_run_test.sh ROOT REPOSITORY
set -euo pipefail
root=$1
repository=$2
limit_mb=1200
fail() { echo "debootstrap.first_run: $*" >&2; exit 1; }
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
usr_mb() { echo $(($(du -sxk "$root/usr" | cut -f1) * 1024 / 1000000)); }

commit=$(git -C "$repository" rev-parse HEAD)
clone=/root/quillmere
git clone -q --no-local --no-checkout "$repository" "$root$clone"
git -C "$root$clone" checkout -q --detach "$commit"
program="$root$clone/build/bin/quillmere"
window_process() {
  local process
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/exe" 2>/dev/null)" = "$program" ] && { echo "${process#/proc/}"; return 0; }
  done
  return 1
}

before=$(usr_mb)
start=$(date +%s)
# A newcomer's environment: nothing of this machine's (a compiler cache, flags) leaks in.
chroot "$root" env -i PATH="$PATH" HOME=/root LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
  bash -c "cd $clone && exec scripts/run" >"$root/tmp/run.log" 2>&1 &
run=$!
installed=
until pid=$(window_process); do
  kill -0 "$run" 2>/dev/null || { tail -30 "$root/tmp/run.log" >&2; fail "scripts/run ended before the window was up"; }
  # The packages are in once the configure has begun.
  [ -n "$installed" ] || [ ! -e "$root$clone/build/CMakeCache.txt" ] || installed=$(($(date +%s) - start))
  sleep 1
done
seconds=$(($(date +%s) - start))
sleep 2
kill -0 "$pid" 2>/dev/null || { tail -30 "$root/tmp/run.log" >&2; fail "the window's process ended at start"; }
kill "$pid"
wait "$run" 2>/dev/null || true
after=$(usr_mb)

echo "debootstrap.first_run: commit ${commit:0:7}: the window was up after $seconds s" \
  "(the packages installed after ${installed:-?} s, the rest building);" \
  "scripts/run installed $((after - before)) MB into /usr ($before MB before, $after MB after)"
[ $((after - before)) -le "$limit_mb" ] || fail "more than $limit_mb MB installed into /usr"
