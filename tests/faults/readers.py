# SPDX-License-Identifier: GPL-3.0-or-later
"""Real mail readers read the mailbox after a removal with every message checked: Python's
mailbox and email modules find the same messages and headers, every attachment with an empty
body and every other part unchanged, and mutt opens it and lists every message."""

import email.policy
import fcntl
import mailbox
import os
import pty
import select
import shutil
import struct
import subprocess
import termios
import time
import unittest

from faultlib import TIMEOUT, FaultCase, Scratch, remove_all, require
from make_mailbox import write_mailbox


def removed_mailbox(case):
    """A generated mailbox before (bytes) and after the removal (its Scratch), every message checked."""
    scratch = Scratch(b"")
    case.addCleanup(scratch.close)
    os.unlink(scratch.path)
    write_mailbox(scratch.path)
    before = scratch.read()
    result = remove_all(scratch.path)
    case.assertEqual(result.returncode, 0, result.stderr)
    case.assertNotEqual(scratch.read(), before)
    return before, scratch


def messages(path):
    box = mailbox.mbox(path, factory=lambda file: email.message_from_binary_file(file, policy=email.policy.compat32))
    try:
        return list(box)
    finally:
        box.close()


def unfolded(value):
    """A header value without its line breaks, which the rewrite turns into CR LF."""
    return " ".join(str(value).split())


def leaves(message):
    return [part for part in message.walk() if not part.is_multipart()]


def lines_of(part):
    """The decoded body with LF breaks, without trailing empty lines: Python's mbox reader takes
    LF for the separator, so in a CR LF mailbox it keeps the empty line before the next "From "
    line in a single-part message's body."""
    return (part.get_payload(decode=True) or b"").replace(b"\r\n", b"\n").rstrip(b"\n")


class PythonReaders(FaultCase):
    def test_same_messages_headers_and_parts_with_attachments_emptied(self):
        before, scratch = removed_mailbox(self)
        with Scratch(before) as original:
            old = messages(original.path)
        new = messages(scratch.path)
        self.assertEqual(len(new), len(old))
        emptied = 0
        for number, (was, now) in enumerate(zip(old, new)):
            with self.subTest(message=number):
                self.assertEqual([(k, unfolded(v)) for k, v in now.items()],
                                 [(k, unfolded(v)) for k, v in was.items()])
                self.assertEqual([p.get_content_type() for p in now.walk()], [p.get_content_type() for p in was.walk()])
                for old_part, new_part in zip(leaves(was), leaves(now)):
                    self.assertEqual([(k, unfolded(v)) for k, v in new_part.items()],
                                     [(k, unfolded(v)) for k, v in old_part.items()])
                    if old_part.get_filename():
                        self.assertNotEqual(lines_of(old_part), b"")
                        self.assertEqual(new_part.get_payload(), "", "attachment %s kept a body" % old_part.get_filename())
                        emptied += 1
                    else:
                        self.assertEqual(lines_of(new_part), lines_of(old_part))
        self.assertGreater(emptied, 0, "the generated mailbox had no attachment")


class Mutt(FaultCase):
    """mutt reads the mailbox read-only in a pseudo-terminal, with no configuration, shows its
    index and quits at once; its status line is set to show the message count."""

    @classmethod
    def setUpClass(cls):
        require(shutil.which("mutt"), "mutt is missing")

    def test_mutt_lists_every_message(self):
        before, scratch = removed_mailbox(self)
        with Scratch(before) as original:
            count = len(messages(original.path))
            subjects = [message["Subject"] for message in messages(original.path)]
        screen = run_mutt(scratch.path, scratch.dir)
        self.assertIn(b"QUILLMERE-COUNT=%d;" % count, screen, screen[-2000:])
        for subject in subjects:
            self.assertIn(subject.encode(), screen)
        self.assertNotIn(b"corrupt", screen.lower())


def run_mutt(path, home):
    """mutt's screen output; it must end by itself within the time limit."""
    controller, terminal = pty.openpty()
    fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 160, 0, 0))
    settings = "set folder=%s spoolfile=%s quit=yes status_format='QUILLMERE-COUNT=%%m;'" % (home, path)
    mutt = subprocess.Popen(
        ["mutt", "-n", "-F", os.devnull, "-R", "-f", path, "-e", settings, "-e", "push <quit>"],
        stdin=terminal, stdout=terminal, stderr=terminal, start_new_session=True,
        env={"HOME": home, "TERM": "vt100", "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"})
    os.close(terminal)
    screen = b""
    deadline = time.monotonic() + TIMEOUT
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([controller], [], [], 0.1)
            try:
                data = os.read(controller, 65536) if ready else b""
            except OSError:  # the terminal's other end closed: mutt has ended
                break
            if ready and not data:
                break
            screen += data
            if not ready and mutt.poll() is not None:
                break
        returncode = mutt.wait(timeout=max(1.0, deadline - time.monotonic()))
    finally:
        if mutt.poll() is None:
            mutt.kill()
            mutt.wait()
        os.close(controller)
    assert returncode == 0, "mutt ended with %d: %r" % (returncode, screen[-2000:])
    return screen


if __name__ == "__main__":
    unittest.main()
