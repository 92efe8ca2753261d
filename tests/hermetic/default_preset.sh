#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The default test preset's tests of BUILD_DIR through offline.sh. Run from a test of the same
# build folder, their ctest keeps its logs in a folder of its own, bound over BUILD_DIR/Testing
# in offline.sh's mount namespace, so that the ctest running this test keeps its own.
#   default_preset.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source=$1
build=$(realpath "$2")
logs=$(mktemp -d -t quillmere-default-preset.XXXXXX)
trap 'rm -rf "$logs"' EXIT
mkdir -p "$build/Testing"
cd "$source"
bash "$here/offline.sh" bash -c 'mount --bind "$1" "$2/Testing" && exec ctest --preset default --test-dir "$2" --no-tests=error' \
  - "$logs" "$build"
