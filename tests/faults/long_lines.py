# SPDX-License-Identifier: GPL-3.0-or-later
"""Lines of any length in bounded memory: a message whose attachment is one long base64 line,
and one whose text is one long line full of ':' and '=', listed and rewritten by a driver whose
address space is limited to far less than the line's length; the items and the rewritten file
are those of the rules."""

import resource

from faultlib import FaultCase, Scratch, run_driver

LINE_BYTES = 48 << 20  #: each long line
ADDRESS_SPACE = 40 << 20  #: the driver's limit: the program and its fixed blocks fit, a whole line does not


def message(text_part, attachment_body):
    return (
        b"From - Mon Jan 01 00:00:00 2007\n"
        b"Date: Mon, 1 Jan 2007 10:00:00 +0100\n"
        b"Subject: One long line\n"
        b'Content-Type: multipart/mixed; boundary="XYZ"\n'
        b"\n"
        b"--XYZ\n"
        b"Content-Type: text/plain\n"
        b"\n" + text_part + b"\n"
        b"--XYZ\n"
        b'Content-Type: application/octet-stream; name="a.bin"\n'
        b"Content-Transfer-Encoding: base64\n"
        b"\n" + attachment_body + b"\n"
        b"--XYZ--\n"
    )


def limited():
    resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))


class BoundedMemory(FaultCase):
    def test_long_lines(self):
        base64_line = (b"QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo0NTY3" * (LINE_BYTES // 40))
        marker_line = (b":=" * (LINE_BYTES // 2))
        cases = (
            ("a base64 attachment on one line", message(b"Hello", base64_line), message(b"Hello", b"")),
            ("a text line full of ':' and '='", message(marker_line, b"AAAA"), message(marker_line, b"")),
        )
        for name, content, removed in cases:
            with self.subTest(name), Scratch(content) as scratch:
                result = run_driver(scratch.path, "list", "items", "check=all", "execute", preexec_fn=limited)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, b"Date: Mon, 1 Jan 2007 10:00:00 +0100 One long line XYZ\n")
                # The attachment's body line is gone; the empty line before the delimiter stays.
                expected = removed.replace(b"\n\n--XYZ--", b"\n--XYZ--").replace(b"\n", b"\r\n")
                self.assertTrue(scratch.read() == expected, "the rewritten mailbox is not the rules' result")
