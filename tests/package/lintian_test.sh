#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# lintian, pedantic, on what the source package's build wrote: the .changes, and so the .dsc and
# the .deb it lists, pass with no error, no warning and no hardening tag; then the programs in
# the .deb carry the hardening that lintian cannot see, as hardening-check reads them.
#   lintian_test.sh PACKAGES
set -euo pipefail
packages=$1
report=$(lintian --pedantic --display-info --fail-on none "$packages"/*.changes)
[ -z "$report" ] || echo "$report"
grep -q '^Files:' "$packages"/*.changes && grep -q '\.dsc$' "$packages"/*.changes && grep -q '_amd64\.deb$' "$packages"/*.changes ||
  { echo "package.lintian: the .changes lists no .dsc or no .deb" >&2; exit 1; }
if grep -qE '^[EW]: |hardening' <<<"$report"; then
  echo "package.lintian: errors, warnings or hardening tags above" >&2
  exit 1
fi
# PIE, stack protector, fortified functions, read-only relocations bound at start, stack clash
# protection. Not control-flow protection, which Debian 12's start files do not carry.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$packages"/quillmere_*_amd64.deb "$work"
for program in usr/bin/quillmere usr/libexec/quillmere/quillmere-driver; do
  hardening-check --nocfprotection "$work/$program" ||
    { echo "package.lintian: $program is not hardened" >&2; exit 1; }
done
echo "package.lintian: clean, and both programs hardened"
