#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the package with apt, checks where its files land, starts /usr/bin/quillmere on the
# offscreen platform, then purges the package and checks that the system's folders hold exactly
# what they held before. Skipped (exit 77) where it does not run as root.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: installing a package with apt needs root"
  exit 77
fi
deb=$(realpath "$1")
fail() { echo "package.install: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${Status}' quillmere 2>/dev/null | grep -q 'ok installed'; }
installed && fail "quillmere is installed on this machine already; the test would remove it"

work=$(mktemp -d -t quillmere-package.XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  installed && apt-get purge -y -qq quillmere >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# What a package can leave behind: files in the folders it installs to and the ones that
# maintainer scripts and triggers write to.
snapshot() { find /usr /etc /opt /var/lib/dpkg/info -xdev 2>/dev/null | sort; }
snapshot >"$work/before"

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get install failed"; }
installed || fail "the package is not installed"
for file in /usr/bin/quillmere /usr/share/applications/quillmere.desktop \
  /usr/share/icons/hicolor/scalable/apps/quillmere.svg /usr/share/icons/hicolor/256x256/apps/quillmere.png \
  /usr/share/man/man1/quillmere.1.gz /usr/share/doc/quillmere/copyright; do
  [ -e "$file" ] || fail "not installed: $file"
done
man -l /usr/share/man/man1/quillmere.1.gz 2>/dev/null | grep -q 'remove attachments' ||
  zcat /usr/share/man/man1/quillmere.1.gz | grep -q 'remove attachments' || fail "the manual page is not readable"

# The installed program starts and keeps running until it is told to end.
mkdir -m 700 "$work/home" "$work/runtime"
HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen /usr/bin/quillmere >"$work/program.log" 2>&1 &
pid=$!
sleep 3
kill -0 "$pid" 2>/dev/null || { cat "$work/program.log" >&2; fail "/usr/bin/quillmere ended at start"; }
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

apt-get purge -y -qq -o DPkg::Lock::Timeout=300 quillmere >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get purge failed"; }
installed && fail "the package is still installed"
snapshot >"$work/after"
diff "$work/before" "$work/after" >"$work/left" || { cat "$work/left" >&2; fail "the system's folders changed"; }
echo "package.install: installed, started and removed without a trace"
