# SPDX-License-Identifier: GPL-3.0-or-later
"""What the slow-disk tests share: their mailboxes' messages, and whether the program holds the
mailbox open, which is how they see a command start and end."""

import os

#: A line of a base64 attachment.
BASE64_LINE = b"QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAxMjM0NTY3\n"


def attachment_message(number, body):
    """Message `number`, with a text part and an attachment whose body is `body`; LF breaks."""
    return (
        b"From - Mon Jan 01 00:00:00 2007\n"
        b"Date: Mon, 1 Jan 2007 10:%02d:%02d +0100\n"
        b"Subject: Message %d\n"
        b'Content-Type: multipart/mixed; boundary="B%d"\n'
        b"\n"
        b"--B%d\n"
        b"Content-Type: text/plain\n"
        b"\n"
        b"Hello.\n"
        b"--B%d\n"
        b'Content-Type: application/octet-stream; name="data%d.bin"\n'
        b"Content-Transfer-Encoding: base64\n"
        b"\n" % (number // 60, number % 60, number, number, number, number, number)
        + body
        + b"--B%d--\n\n" % number
    )


def holds_open(pid, path):
    """Whether the process has the file open."""
    folder = f"/proc/{pid}/fd"
    try:
        names = os.listdir(folder)
    except OSError:
        return False
    for name in names:
        try:
            if os.readlink(os.path.join(folder, name)) == path:
                return True
        except OSError:
            pass
    return False
