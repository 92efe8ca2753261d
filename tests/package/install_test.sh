#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package in a throwaway Debian 12 system ROOT (run through tests/chroot/run_in_copy.sh,
# never on the machine that runs the tests): installs it with apt, checks where its files land
# and that the installed program is hardened, starts it on the offscreen platform, then purges
# it and checks that the system's folders hold exactly what they held before.
#   install_test.sh ROOT PACKAGE.deb
set -euo pipefail
root=$1
deb=$2
fail() { echo "package.install: $*" >&2; exit 1; }
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
# Commands in the copy see none of this machine's environment.
clean=(env -i PATH="$PATH" HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive)
installed() { chroot "$root" "${clean[@]}" dpkg-query -W -f='${Status}' quillmere 2>/dev/null | grep -q 'ok installed'; }

cp "$deb" "$root/tmp/quillmere.deb"
chroot "$root" "${clean[@]}" apt-get update -qq
# What the package needs from the archive comes first, so that the comparison below sees only
# what the package itself does.
chroot "$root" "${clean[@]}" apt-get satisfy -y -qq --no-install-recommends "$(dpkg-deb -f "$deb" Depends)" >"$root/tmp/apt.log" 2>&1 ||
  { cat "$root/tmp/apt.log" >&2; fail "the package's dependencies do not install"; }

# What a package can leave behind: files in the folders it installs to and the ones that
# maintainer scripts and triggers write to.
snapshot() { (cd "$root" && find usr etc opt var/lib/dpkg/info -xdev 2>/dev/null | sort); }
snapshot >"$root/tmp/before"

chroot "$root" "${clean[@]}" apt-get install -y -qq --no-install-recommends /tmp/quillmere.deb >"$root/tmp/apt.log" 2>&1 ||
  { cat "$root/tmp/apt.log" >&2; fail "the package does not install"; }
installed || fail "the package is not installed"
for file in /usr/bin/quillmere /usr/share/applications/example.quillmere.quillmere.desktop \
  /usr/share/metainfo/example.quillmere.quillmere.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/quillmere.svg /usr/share/icons/hicolor/256x256/apps/quillmere.png \
  /usr/share/man/man1/quillmere.1.gz /usr/share/doc/quillmere/copyright; do
  [ -e "$root$file" ] || fail "not installed: $file"
done
zcat "$root/usr/share/man/man1/quillmere.1.gz" | grep -q 'remove attachments' || fail "the manual page is not readable"
grep -qx 'License: GPL-3+' "$root/usr/share/doc/quillmere/copyright" || fail "the copyright file names no GPL-3+"

# PIE, stack protector, read-only relocations bound at start. Not the fortified functions: the
# program makes no call that they could check (packaging/deb/lintian-overrides), and
# package.build_flags checks that it is built for them; nor control-flow protection, which
# Debian 12's start files do not carry.
hardening-check --nofortify --nocfprotection "$root/usr/bin/quillmere" || fail "the installed program is not hardened"

# The installed program starts and keeps running until it is told to end.
mkdir -m 700 "$root/tmp/home" "$root/tmp/runtime"
chroot "$root" "${clean[@]}" HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/runtime QT_QPA_PLATFORM=offscreen /usr/bin/quillmere \
  >"$root/tmp/program.log" 2>&1 &
pid=$!
sleep 3
kill -0 "$pid" 2>/dev/null || { cat "$root/tmp/program.log" >&2; fail "/usr/bin/quillmere ended at start"; }
kill "$pid"
wait "$pid" 2>/dev/null || true

chroot "$root" "${clean[@]}" apt-get purge -y -qq quillmere >"$root/tmp/apt.log" 2>&1 ||
  { cat "$root/tmp/apt.log" >&2; fail "the package does not purge"; }
installed && fail "the package is still installed"
snapshot >"$root/tmp/after"
diff "$root/tmp/before" "$root/tmp/after" >&2 || fail "the system's folders changed"
echo "package.install: installed, started and purged without a trace, in a throwaway Debian 12"
