#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A baseline for bench/compare only: copies a mailbox line by line with CR LF breaks and
syncs the copy, as a straightforward script would do the core's rewrite."""
import os
import sys


def main(source, target):
    with open(source, "rb") as lines, open(target, "wb") as out:
        for line in lines:
            out.write(line.rstrip(b"\r\n") + b"\r\n")
        out.flush()
        os.fsync(out.fileno())


if __name__ == "__main__":
    main(*sys.argv[1:])
