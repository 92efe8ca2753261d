#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README reads for a user first: what the program does, its window, how to install it, and
# only then the contributors' part; the files it links to exist, and the package it tells to
# install is the one the build writes.
set -euo pipefail
readme=$1
deb_name=$2
root=$(dirname "$readme")
fail() { echo "readme: $*" >&2; exit 1; }

headings=$(grep -E '^## ' "$readme" | sed 's/^## //' | tr '\n' '|')
expected_start='The window|Install|For contributors|'
[ "${headings#"$expected_start"}" != "$headings" ] ||
  fail "sections are '$headings', not starting with '$expected_start'"
for summary in 'Performance' 'Nothing lost'; do
  grep -qx "## $summary" "$readme" || fail "the summary section '$summary' is missing"
done

# Every relative link and picture points at a file of the repository.
grep -oE '\]\([^)#]+\)' "$readme" | sed 's/^](//; s/)$//' | grep -v '^https\?:' | while read -r target; do
  [ -e "$root/$target" ] || fail "links to $target, which does not exist"
done

grep -q "apt install ./build/$deb_name" "$readme" || fail "does not tell to install build/$deb_name"
