#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README reads for a user first: what the program does and the two commands to start with,
# then how to install it on Debian and on Windows, and only later the window and the
# contributors' part; the files it links to exist, and the package it tells to install is the
# one the build writes.
set -euo pipefail
readme=$1
deb_name=$2
root=$(dirname "$readme")
fail() { echo "readme: $*" >&2; exit 1; }

headings=$(grep -E '^## ' "$readme" | sed 's/^## //' | tr '\n' '|')
expected_start='Quick start|Install on Debian|Install on Windows|'
[ "${headings#"$expected_start"}" != "$headings" ] ||
  fail "sections are '$headings', not starting with '$expected_start'"
grep -qE '^    scripts/run( |$)' "$readme" && grep -qE '^    scripts/test( |$)' "$readme" ||
  fail "the Quick start does not give scripts/run and scripts/test"
for summary in 'The window' 'For contributors' 'Performance' 'Nothing lost' 'Licence'; do
  grep -qx "## $summary" "$readme" || fail "the summary section '$summary' is missing"
done

# Every relative link and picture points at a file of the repository.
grep -oE '\]\([^)#]+\)' "$readme" | sed 's/^](//; s/)$//' | grep -v '^https\?:' | while read -r target; do
  [ -e "$root/$target" ] || fail "links to $target, which does not exist"
done

grep -q "apt install ./$deb_name" "$readme" || fail "does not tell to install $deb_name"
grep -q 'sha256sum -c SHA256SUMS' "$readme" || fail "does not tell how to check the release"
# Measurement tables live in docs/.
! grep -qE '^\|.*\|.*\|$' <(sed -n '/^## Performance/,/^## /p' "$readme") || fail "the Performance section holds a table"
