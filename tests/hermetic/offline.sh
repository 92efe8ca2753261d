#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs COMMAND as the default tests must be able to run: in a network namespace of its own,
# with only a loopback, and with sudo, apt-get, apt, debootstrap and dpkg's installs failing.
# Those come first on PATH and over their own files (in a mount namespace of its own), so that
# an absolute path reaches them too; each call is noted. Fails when COMMAND fails or when any
# of them was called, naming the calls.
#   offline.sh COMMAND [ARGUMENT...]
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "skipped: a network namespace of its own needs root"; exit 77; }
stubs=$(mktemp -d -t quillmere-offline.XXXXXX)
trap 'rm -rf "$stubs"' EXIT
chmod 755 "$stubs"
mkdir "$stubs/bin"
: >"$stubs/calls"
chmod 666 "$stubs/calls"

for command in sudo apt-get apt debootstrap; do
  cat >"$stubs/bin/$command" <<STUB
#!/bin/sh
echo "$command \$*" >>"$stubs/calls"
echo "offline: $command is not allowed here" >&2
exit 100
STUB
done
# dpkg answers questions (--print-architecture, -L, -s); what installs or removes fails.
cat >"$stubs/bin/dpkg" <<STUB
#!/bin/sh
for argument; do
  case "\$argument" in
    -i|--install|--unpack|-r|--remove|-P|--purge|--configure|-a|--pending|--triggers-only)
      echo "dpkg \$*" >>"$stubs/calls"
      echo "offline: dpkg \$argument is not allowed here" >&2
      exit 100 ;;
  esac
done
exec "$stubs/real-dpkg" "\$@"
STUB
cp /usr/bin/dpkg "$stubs/real-dpkg"
chmod 755 "$stubs"/bin/* "$stubs/real-dpkg"

status=0
unshare --net --mount --propagation private bash -c '
  stubs=$1
  shift
  ip link set lo up
  for command in "$stubs"/bin/*; do
    for where in /usr/bin /usr/sbin /bin /sbin /usr/local/bin; do
      [ -f "$where/${command##*/}" ] && [ ! -L "$where/${command##*/}" ] && mount --bind "$command" "$where/${command##*/}"
    done
  done
  PATH="$stubs/bin:$PATH" exec "$@"' - "$stubs" "$@" || status=$?
if [ -s "$stubs/calls" ]; then
  echo "offline: called what the default tests must not:" >&2
  sed 's/^/  /' "$stubs/calls" >&2
  exit 1
fi
exit "$status"
