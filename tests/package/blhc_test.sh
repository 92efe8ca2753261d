#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# blhc on the log of the source package's build, as Debian's CI reads it: every compile and link
# line carries each hardening flag of debian/rules' hardening=+all (--all), bar -fPIE and -pie,
# which Debian's GCC applies without a flag (--debian; hardening-check finds both programs PIE),
# and no command is hidden (a build that does not show its commands is reported too). No line
# may be reported.
#   blhc_test.sh PACKAGES
set -euo pipefail
packages=$1
logs=("$packages"/*.build)
[ -f "${logs[0]}" ] || { echo "package.blhc: no build log in $packages" >&2; exit 1; }
compiled=$(grep -c -E ' -c /build/[^ ]+\.cpp$' "${logs[0]}" || true)
[ "$compiled" -gt 0 ] || { echo "package.blhc: ${logs[0]} shows no compile command" >&2; exit 1; }
if ! report=$(blhc --debian --all --line-numbers "${logs[@]}" 2>&1) || [ -n "$report" ]; then
  echo "$report"
  echo "package.blhc: blhc reports the lines above" >&2
  exit 1
fi
echo "package.blhc: no line reported in $(basename "${logs[0]}"), $compiled compile commands"
