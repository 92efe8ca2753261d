#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every file of the program (mailbox/, shell/, tools/) is compiled with Debian's hardening flags
# and with source paths relative to the clone, as the build's compile commands tell.
#   build_flags_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
python3 - "$1/compile_commands.json" "$2" <<'PYTHON'
import json, sys
commands, source = sys.argv[1], sys.argv[2].rstrip("/") + "/"
wanted = ["-D_FORTIFY_SOURCE=2", "-fstack-protector-strong", "-fstack-clash-protection",
          "-Werror=format-security", "-ffile-prefix-map=" + source + "="]
checked = 0
for entry in json.load(open(commands)):
    relative = entry["file"][len(source):] if entry["file"].startswith(source) else ""
    if not relative.startswith(("mailbox/", "shell/", "tools/")):
        continue
    checked += 1
    missing = [flag for flag in wanted if flag not in entry["command"].split()]
    if missing:
        sys.exit(f"package.build_flags: {relative} is compiled without {' '.join(missing)}")
if checked == 0:
    sys.exit("package.build_flags: no file of the program in " + commands)
print(f"package.build_flags: {checked} files compiled with {' '.join(wanted[:-1])} and relative paths")
PYTHON
