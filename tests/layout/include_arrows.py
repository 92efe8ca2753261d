#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the source tree's include arrows: the core's folders depend on one another only in the
allowed direction, and no two units of a window include each other, directly or round a circle.

    include_arrows.py SOURCE_DIR
"""
import pathlib
import re
import sys

# What each folder of the core may include besides itself.
CORE_ARROWS = {
    "commands": {"lines", "rewrite", "thunderbird", "base"},
    "lines": {"base"},
    "rewrite": {"lines", "base"},
    "thunderbird": {"base"},
    "base": set(),
}
# The folders whose units must form no circle; a unit is a header with its sources.
ACYCLIC = ["shell/common", "shell/qt", "shell/win32"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources(folder):
    return sorted(p for p in folder.rglob("*") if p.suffix in (".h", ".cpp"))


def includes(path):
    return INCLUDE.findall(path.read_text(encoding="utf-8"))


def core_faults(root):
    faults = []
    core = root / "mailbox"
    for path in sources(core):
        parts = path.relative_to(core).parts
        if len(parts) != 2 or parts[0] not in CORE_ARROWS:
            faults.append(f"{path.relative_to(root)}: not in one of the folders {sorted(CORE_ARROWS)}")
            continue
        room = parts[0]
        for name in includes(path):
            target = name.split("/")
            if target[0] != "mailbox" or len(target) != 3:
                faults.append(f"{path.relative_to(root)}: includes \"{name}\", not by its folder")
            elif target[1] != room and target[1] not in CORE_ARROWS[room]:
                faults.append(f"{path.relative_to(root)}: {room} -> {target[1]} (\"{name}\")")
    return faults


def unit_of(path):
    """Foo.h, Foo.cpp and Foo_posix.cpp are one unit."""
    return path.with_name(re.sub(r"_(posix|windows)$", "", path.stem))


def circles(root, folder):
    base = root / folder
    graph = {}
    for path in sources(base):
        unit = unit_of(path)
        edges = graph.setdefault(unit, set())
        for name in includes(path):
            for candidate in (path.parent / name, root / name, root / "shell" / name):
                if candidate.exists() and base in candidate.resolve().parents:
                    target = unit_of(candidate.resolve())
                    if target != unit:
                        edges.add(target)
                    break
    found = []
    state = {}

    def visit(unit, trail):
        state[unit] = "open"
        for target in sorted(graph.get(unit, ())):
            if state.get(target) == "open":
                loop = trail[trail.index(target):] + [target]
                found.append(" -> ".join(str(u.relative_to(root)) for u in loop))
            elif target not in state:
                visit(target, trail + [target])
        state[unit] = "done"

    for unit in sorted(graph):
        if unit not in state:
            visit(unit, [unit])
    return found


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    faults = core_faults(root)
    for folder in ACYCLIC:
        faults += [f"circle: {loop}" for loop in circles(root, folder)]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
