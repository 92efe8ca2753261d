#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The project configures and builds where Debian's dpkg-buildflags is missing (Fedora, Arch, a
# Debian without dpkg-dev), as a packager there builds it: with the packager's CXXFLAGS and
# LDFLAGS, which every compile and link command carries, and no distribution's flags of the
# project's own, only its reproducibility option. dpkg-buildflags is hidden in a mount namespace
# of the test's own, so that no search path finds it.
#   without_dpkg_buildflags_test.sh SOURCE_DIR WORK
set -euo pipefail
source=$(realpath "$1")
work=$2
fail() { echo "build.without_dpkg_buildflags: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "skipped: hiding dpkg-buildflags needs a mount namespace, so root"; exit 77; }
if [ -z "${QUILLMERE_HIDDEN:-}" ]; then
  exec unshare --mount --propagation private env QUILLMERE_HIDDEN=1 bash -c '
    for path in /usr/bin/dpkg-buildflags /bin/dpkg-buildflags; do
      [ -e "$path" ] && [ ! -L "$path" ] && mount --bind /dev/null "$path"
    done
    exec bash "$@"' - "$0" "$@"
fi
! dpkg-buildflags --get CXXFLAGS >/dev/null 2>&1 || fail "dpkg-buildflags is not hidden"

rm -rf --one-file-system "$work"
mark_compile=-DQUILLMERE_PACKAGERS_CXXFLAG
mark_link=-Wl,--defsym=quillmere_packagers_ldflag=0
CXXFLAGS="-O2 $mark_compile" LDFLAGS="$mark_link" \
  cmake -S "$source" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=None -DQUILLMERE_BUILD_SHELL=OFF \
  -DQUILLMERE_BUILD_TESTS=OFF -DQUILLMERE_BUILD_BENCH=OFF -DQUILLMERE_BUILD_POWER_TEST=OFF >"$work.log" 2>&1 ||
  { cat "$work.log" >&2; fail "configuring failed"; }
cmake --build "$work" -j2 --target quillmere-driver >>"$work.log" 2>&1 || { tail -30 "$work.log" >&2; fail "building failed"; }
"$work/bin/quillmere-driver" status >/dev/null || fail "the driver built does not run"

python3 - "$work" "$source" "$mark_compile" "$mark_link" <<'PYTHON'
import json, pathlib, sys
work, source, mark_compile, mark_link = sys.argv[1], sys.argv[2].rstrip("/") + "/", sys.argv[3], sys.argv[4]
distribution = ("-D_FORTIFY_SOURCE", "-fstack-protector", "-fstack-clash-protection", "-Werror=format-security",
                "-Wl,-z,relro", "-Wl,-z,now", "-g")
compiled = 0
for entry in json.load(open(f"{work}/compile_commands.json")):
    words = entry["command"].split()
    name = entry["file"][len(source):]
    if mark_compile not in words:
        sys.exit(f"build.without_dpkg_buildflags: {name} is compiled without the packager's CXXFLAGS")
    if "-ffile-prefix-map=" + source + "=" not in words:
        sys.exit(f"build.without_dpkg_buildflags: {name} is compiled without relative source paths")
    foreign = [word for word in words if word.startswith(distribution)]
    if foreign:
        sys.exit(f"build.without_dpkg_buildflags: {name} is compiled with {' '.join(foreign)}, which nobody asked for")
    compiled += 1
if compiled == 0:
    sys.exit("build.without_dpkg_buildflags: nothing was compiled")
rules = pathlib.Path(work, "build.ninja").read_text()
link = [line for line in rules.splitlines() if line.strip().startswith("LINK_FLAGS") and mark_link in line]
if not link:
    sys.exit("build.without_dpkg_buildflags: the driver is linked without the packager's LDFLAGS")
print(f"build.without_dpkg_buildflags: {compiled} files compiled and the driver linked with the packager's flags alone")
PYTHON
rm -rf --one-file-system "$work" "$work.log"
