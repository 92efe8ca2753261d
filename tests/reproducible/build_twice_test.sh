#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The same commit, cloned twice at different paths under WORK and its Windows files released one
# after the other (scripts/release windows) without a compiler cache, gives the same
# quillmere.exe, the same portable zip and installer and so the same SHA256SUMS, byte for byte.
# What differs is shown with diffoscope. (The Debian package's test is source_package_test.sh.)
#   build_twice_test.sh REPOSITORY WORK
set -euo pipefail
repository=$1
work=$2
fail() { echo "reproducible: $*" >&2; exit 1; }
commit=$(git -C "$repository" rev-parse HEAD)
version_of() { sed -n 's/^project(Quillmere VERSION \([0-9.]*\).*/\1/p' "$1/CMakeLists.txt"; }

rm -rf --one-file-system "$work"
mkdir -p "$work"
first="$work/first/quillmere"
second="$work/second/a/longer/path/to/another-clone"

# scripts/release windows in each clone.
build() {
  local clone=$1
  git clone -q --no-local --no-checkout "$repository" "$clone"
  git -C "$clone" checkout -q --detach "$commit"
  (
    cd "$clone"
    unset SOURCE_DATE_EPOCH CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
    scripts/release windows >release.log 2>&1 || { tail -30 release.log >&2; exit 1; }
  ) || fail "scripts/release windows in $clone failed"
}

start=$(date +%s)
build "$first"
middle=$(date +%s)
build "$second"
end=$(date +%s)
echo "reproducible: built in $((middle - start)) s and $((end - middle)) s"

version=$(version_of "$first")
different=0
for artifact in build/release-windows/bin/quillmere.exe \
  "dist/quillmere-${version}-windows-portable.zip" "dist/quillmere-${version}-windows-setup.exe" dist/SHA256SUMS; do
  [ -f "$first/$artifact" ] && [ -f "$second/$artifact" ] || fail "$artifact was not built"
  if cmp -s "$first/$artifact" "$second/$artifact"; then
    echo "reproducible: $artifact is the same, $(sha256sum <"$first/$artifact" | cut -c1-16)"
  else
    different=1
    echo "reproducible: $artifact differs:" >&2
    if command -v diffoscope >/dev/null; then
      diffoscope --max-report-size=200000 "$first/$artifact" "$second/$artifact" >&2 || true
    else
      cmp "$first/$artifact" "$second/$artifact" >&2 || true
    fi
  fi
done
[ "$different" -eq 0 ] || fail "two builds of ${commit:0:7} differ"
rm -rf --one-file-system "$work"
