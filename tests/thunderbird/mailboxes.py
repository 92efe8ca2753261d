# SPDX-License-Identifier: GPL-3.0-or-later
"""The mailboxes Thunderbird reads back: the project's generators', one with CR LF breaks, one
with bare CR breaks, one with NUL bytes, and the removal's own fixtures."""

import os
import subprocess
import tempfile

from faultlib import ONE_ATTACHMENT, TIMEOUT
from make_mailbox import write_mailbox

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GENERATOR = None  #: path of mailbox-generator, set by run.py


def generated(*options):
    """bench's generator: Thunderbird-like messages of four shapes, attachments in base64."""
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "mailbox")
        subprocess.run([GENERATOR, "--seed=5", "--messages=16", *options, "256K", path],
                       check=True, capture_output=True, timeout=TIMEOUT)
        with open(path, "rb") as mailbox:
            return mailbox.read()


def python_written():
    """tests/faults' mailbox, written by Python's mailbox module (mboxrd-quoted "From " lines)."""
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "mailbox")
        write_mailbox(path, seed=11, messages=10)
        with open(path, "rb") as mailbox:
            return mailbox.read()


def sample():
    """The screenshots' sample mailbox (no Message-ID: Thunderbird makes md5: ids)."""
    with tempfile.TemporaryDirectory() as scratch:
        paths = [os.path.join(scratch, name) for name in ("mailbox", "expected")]
        subprocess.run([os.path.join(SOURCE, "scripts", "sample-mailbox"), *paths],
                       check=True, capture_output=True, timeout=TIMEOUT)
        with open(paths[0], "rb") as mailbox:
            return mailbox.read()


def with_nul_bytes():
    """NUL bytes in a kept text part, in an attachment's body and before a second message."""
    first = ONE_ATTACHMENT.replace(b"Hello\n", b"Hel\0lo\n\0\n").replace(b"AAAA\n", b"AA\0AA\n")
    second = (ONE_ATTACHMENT.replace(b"Subject: Hi", b"Subject: After the NUL bytes")
              .replace(b"10:00:00", b"11:00:00").replace(b"XYZ", b"UVW"))
    return first + second


def sources():
    """{folder name: mailbox bytes} for every mailbox that is read back."""
    python = python_written()
    return {
        "generated": generated(),
        "generated-crlf": generated("--crlf"),
        "python": python,
        "python-cr": python.replace(b"\n", b"\r"),
        "sample": sample(),
        "nul": with_nul_bytes(),
    }


#: A folder whose mailbox Thunderbird does not read as it is (bare CR breaks) is compared with
#: what Thunderbird shows of its twin with LF breaks.
TWINS = {"python-cr": "python"}
