#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# lintian, pedantic: the package passes with no error, no warning and no hardening tag.
#   lintian_test.sh PACKAGE.deb
set -euo pipefail
report=$(lintian --pedantic --display-info --fail-on none "$1")
[ -z "$report" ] || echo "$report"
if grep -qE '^[EW]: |hardening' <<<"$report"; then
  echo "package.lintian: errors, warnings or hardening tags above" >&2
  exit 1
fi
echo "package.lintian: clean"
