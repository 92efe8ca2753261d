#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# offline.sh, with which scripts/test runs the default tests, lets through what they may do and
# fails on what they must not: each row is a command and whether offline.sh passes it.
#   offline_test.sh OFFLINE.sh
set -uo pipefail
offline=$1
[ "$(id -u)" -eq 0 ] || { echo "skipped: a network namespace of its own needs root"; exit 77; }
failed=0
while IFS='|' read -r expected command; do
  [ -n "$expected" ] || continue
  status=0
  bash "$offline" bash -c "$command" >/dev/null 2>&1 || status=$?
  if { [ "$expected" = pass ] && [ "$status" -ne 0 ]; } || { [ "$expected" = fail ] && [ "$status" -eq 0 ]; }; then
    echo "offline: '$command' should $expected, its status was $status" >&2
    failed=1
  fi
done <<'ROWS'
pass|true
pass|dpkg --print-architecture && dpkg-query -W dpkg >/dev/null
pass|python3 -c "import socket; s = socket.create_server(('127.0.0.1', 0)); socket.create_connection(s.getsockname())"
fail|false
fail|sudo true || true
fail|apt-get update || true
fail|/usr/bin/apt-get install -y hello || true  # stubbed by offline.sh in its unshare'd namespace
fail|apt install hello || true  # stubbed by offline.sh in its unshare'd namespace
fail|dpkg -i /nonexistent.deb || true  # stubbed by offline.sh in its unshare'd namespace
fail|/usr/bin/dpkg --purge hello || true
fail|debootstrap bookworm /tmp/nowhere || true
fail|exec 3<>/dev/tcp/deb.debian.org/80
fail|exec 3<>/dev/tcp/1.1.1.1/80
ROWS
[ "$failed" -eq 0 ] || exit 1
echo "offline: passes what the default tests may do, fails on sudo, apt, package installs, debootstrap and the network"
