#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The driver built for another architecture, run under qemu, does what this machine's does, to
the byte: on every mailbox that Thunderbird reads back (tests/thunderbird/mailboxes.py), on one
of many read blocks and on one whose lines are longer than a block, with nothing, everything and
every other message ticked, the same standard output, error output, exit status and rewritten
mailbox. Usage: same_bytes.py DRIVER GENERATOR EMULATOR... CROSS_DRIVER"""

import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
tests = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [os.path.join(tests, "thunderbird"), os.path.join(tests, "faults")]
import faultlib  # noqa: E402
import mailboxes  # noqa: E402

TIMEOUT = 600  #: seconds one run under the emulator may take


def long_lines():
    """Lines of several read blocks (1 MiB): a base64 attachment without breaks, and a text part
    full of the bytes that the scan and the removal look at (":", "=", '"')."""
    block = 1 << 20
    return (b"From - Mon Jan 01 00:00:00 2007\n"
            b"Date: Mon, 1 Jan 2007 10:00:00 +0100\n"
            b'Content-Type: multipart/mixed; boundary="L"\n\n'
            b"--L\nContent-Type: text/plain\n\n" + b'a:b=c"d ' * (3 * block // 8 + 5) + b"\n"
            b'--L\nContent-Type: image/png; name="p.png"\n\n' + b"QUJD" * (5 * block // 4 + 3) + b"\n"
            b"--L--\n\n") + faultlib.ONE_ATTACHMENT


def cases():
    """{name: mailbox bytes}."""
    found = mailboxes.sources()
    found["multi-block"] = faultlib.multi_block_mailbox()
    found["long-lines"] = long_lines()
    return found


def run(command, work, mailbox, steps):
    """What the driver does to a fresh copy of the mailbox: its outputs and the file after it."""
    path = os.path.join(work, "Inbox")
    with open(path, "wb") as out:
        out.write(mailbox)
    done = subprocess.run([*command, "path=Inbox", *steps], cwd=work, capture_output=True, timeout=TIMEOUT,
                          stdin=subprocess.DEVNULL)
    with open(path, "rb") as rewritten:
        return {"exit status": done.returncode, "standard output": done.stdout, "error output": done.stderr,
                "mailbox": rewritten.read(), "files": sorted(os.listdir(work))}


def first_difference(native, cross):
    at = next((i for i, (a, b) in enumerate(zip(native, cross)) if a != b), min(len(native), len(cross)))
    return "at byte %d of %d here, %d there: %r against %r" % (
        at, len(native), len(cross), native[at:at + 40], cross[at:at + 40])


def main(driver, generator, *cross_driver):
    mailboxes.GENERATOR = os.path.abspath(generator)
    failed = 0
    for name, mailbox in cases().items():
        with tempfile.TemporaryDirectory() as work:
            items = run([driver], work, mailbox, ["list", "items"])["standard output"].count(b"\n")
        every_other = "check=" + ",".join(str(k) for k in range(0, items, 2))
        differences = 0
        for check in ("check=none", "check=all", every_other):
            steps = ["status", "list", "items", check, "execute", "status", "list", "items", "status"]
            with tempfile.TemporaryDirectory() as work:
                native = run([driver], work, mailbox, steps)
            with tempfile.TemporaryDirectory() as work:
                cross = run(cross_driver, work, mailbox, steps)
            for what, value in native.items():
                if cross[what] != value:
                    detail = first_difference(value, cross[what]) if isinstance(value, bytes) else (
                        "%r here, %r there" % (value, cross[what]))
                    print("same_bytes: %s, %s: the %s differs, %s" % (name, check, what, detail))
                    differences += 1
        if not differences:
            print("same_bytes: %s (%d bytes, %d messages): the same with nothing, everything and every other "
                  "message ticked" % (name, len(mailbox), items))
        failed = failed or differences > 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
