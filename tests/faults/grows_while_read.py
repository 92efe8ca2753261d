# SPDX-License-Identifier: GPL-3.0-or-later
"""A mailbox that another program appends to between the line count and the pass that follows
it: List and Execute! stop with the text that says so, write nothing, and leave what the other
program wrote. A preloaded read() appends a message the first time a read of the mailbox
reaches its end (QUILLMERE_APPEND_SHIM names the library)."""

import os

import faultlib
from faultlib import FaultCase, Scratch, cannot_open, require, run_driver

#: What the other program appends.
APPENDED = (
    b"From - Tue Jan 02 00:00:00 2007\n"
    b"Date: Tue, 2 Jan 2007 10:00:00 +0100\n"
    b"Subject: New mail\n"
    b"\n"
    b"Arrived meanwhile\n"
)

#: A message without empty lines, so that Execute! before any List meets no line that equals
#: the empty table's first entry before the appended bytes.
NO_EMPTY_LINE = b"From - Mon Jan 01 00:00:00 2007\nDate: Mon, 1 Jan 2007 10:00:00 +0100\nSubject: Hi\nHello\n"

CHANGED = "The mailbox was changed by another program while it was processed"


class GrowsWhileRead(FaultCase):
    def test_each_command_on_an_empty_and_a_non_empty_mailbox(self):
        shim = os.environ.get("QUILLMERE_APPEND_SHIM", "")
        require(os.path.isfile(shim), "QUILLMERE_APPEND_SHIM names no library")
        for name, content in (("empty", b""), ("non-empty", NO_EMPTY_LINE)):
            for steps in (("list", "items", "status"), ("check=all", "execute")):
                with self.subTest(mailbox=name, steps=" ".join(steps)), Scratch(content) as scratch:
                    environment = dict(os.environ, LD_PRELOAD=shim, QUILLMERE_APPEND_TO=scratch.path,
                                       QUILLMERE_APPEND_TEXT=APPENDED.decode())
                    result = run_driver(scratch.path, *steps, env=environment)
                    self.assertFailedWith(result, cannot_open(scratch.path, CHANGED))
                    self.assertEqual(scratch.read(), content + APPENDED, "the other program's bytes are lost")
                    self.assertEqual(scratch.names(), ["Inbox"], "something was left beside the mailbox")
                    if steps[0] == "list":
                        self.assertTrue(result.stdout.startswith(b"ilosc= "),
                                        "items were listed from lines that were not counted")
