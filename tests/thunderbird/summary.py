# SPDX-License-Identifier: GPL-3.0-or-later
"""Thunderbird's summary file (.msf) after Execute!: Thunderbird takes it as stale when the
mailbox's size differs from the one it stored, or its time is more than mail.db_timestamp_leeway
away. A rewrite that leaves the size as it was (the bytes removed equal the bytes CR LF adds),
made right after Thunderbird read the folder, is the case its size check does not see."""

import os
import unittest

from thunderbird import Profile, Thunderbird
from views import ShownCase, remove


def same_size_mailbox():
    """Two LF messages; the first one's attachment body is one line exactly as long (with its
    break) as the number of lines the removal keeps, each of which gains a CR."""
    head = (b"From - Mon Jan 01 00:00:00 2007\n"
            b"Date: Mon, 1 Jan 2007 10:00:00 +0100\n"
            b"Subject: Same size\n"
            b"Message-ID: <same-size-1@example.org>\n"
            b'Content-Type: multipart/mixed; boundary="XYZ"\n'
            b"\n"
            b"--XYZ\n"
            b"Content-Type: text/plain\n"
            b"\n"
            b"Hello\n"
            b"--XYZ\n"
            b'Content-Type: application/octet-stream; name="a.bin"\n'
            b"\n")
    tail = (b"--XYZ--\n"
            b"\n"
            b"From - Tue Jan 02 00:00:00 2007\n"
            b"Date: Tue, 2 Jan 2007 10:00:00 +0100\n"
            b"Subject: The message after it\n"
            b"Message-ID: <same-size-2@example.org>\n"
            b"\n"
            b"Its offset in the file changes.\n"
            b"\n")
    kept = (head + tail).count(b"\n")
    return head + b"A" * (kept - 1) + b"\n" + tail


class Summary(ShownCase):
    # Were the new file dated within the leeway, Thunderbird would keep the old summary here,
    # read each message at its old offset and length, and find the mailbox malformed at the
    # second one; the rewrite dates it past the leeway.
    def test_a_rewrite_of_the_same_size_is_read_anew(self):
        profile = Profile()
        self.addCleanup(profile.close)
        content = same_size_mailbox()
        profile.add("same-size", content)
        with Thunderbird(profile) as thunderbird:
            before = thunderbird.call("readFolders", ["same-size"])["same-size"]
        self.assertReadsTheFile(before, content, "same-size")
        remove(self, profile.path("same-size"), content, "all")
        rewritten = profile.read("same-size")
        self.assertEqual(len(rewritten), len(content), "the fixture must keep the size")
        self.assertNotEqual(rewritten, content)
        with Thunderbird(profile) as thunderbird:
            after = thunderbird.call("readFolders", ["same-size"])["same-size"]
        self.assertReadsTheFile(after, rewritten, "same-size")
        self.assertTrue(after["reparsed"], "the old summary was used")

    # The profile's own leeway decides: the new content is dated just past it, no further, and
    # Thunderbird still reads the folder anew.
    def test_the_profiles_leeway_decides(self):
        profile = Profile()
        self.addCleanup(profile.close)
        profile.preferences["mail.db_timestamp_leeway"] = 60
        content = same_size_mailbox()
        profile.add("same-size", content)
        with Thunderbird(profile) as thunderbird:
            thunderbird.call("readFolders", ["same-size"])
        self.assertTrue(os.path.exists(profile.path("same-size.msf")), "Thunderbird made no summary")
        old = os.stat(profile.path("same-size")).st_mtime_ns
        remove(self, profile.path("same-size"), content, "all")
        self.assertEqual(os.stat(profile.path("same-size")).st_mtime_ns - old, 61 * 10**9)
        rewritten = profile.read("same-size")
        with Thunderbird(profile) as thunderbird:
            after = thunderbird.call("readFolders", ["same-size"])["same-size"]
        self.assertReadsTheFile(after, rewritten, "same-size")
        self.assertTrue(after["reparsed"], "the old summary was used")


if __name__ == "__main__":
    unittest.main()
