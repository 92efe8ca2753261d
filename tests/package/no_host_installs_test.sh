#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tests install packages only into a throwaway root: every line under DIR that installs a
# package (apt install, apt-get install or satisfy, dpkg -i) does so through chroot or piuparts.
#   no_host_installs_test.sh DIR
set -euo pipefail
# A command that starts a line or follows ; & | ( or sudo, in a script; or the list of words
# of a process started from Python.
command='(^|[;&|(`]|\bsudo|\bexec)[[:space:]]*(apt|apt-get|dpkg)[[:space:]]+([^[:space:]]+[[:space:]]+)*(install|satisfy|-i|--install)\b'
words="[\"'](apt|apt-get|dpkg)[\"'],[[:space:]]*([\"'][^\"']*[\"'],[[:space:]]*)*[\"'](install|satisfy|-i|--install)[\"']"
found=$(grep -rnE -e "$command" -e "$words" "$1" | grep -vE '\b(chroot|piuparts)\b' || true)
if [ -n "$found" ]; then
  echo "package.no_host_installs: these install on the machine that runs the tests:" >&2
  echo "$found" >&2
  exit 1
fi
echo "package.no_host_installs: every install is into a throwaway root"
