# SPDX-License-Identifier: GPL-3.0-or-later
"""Thunderbird reads back what Execute! wrote: it indexes every mailbox, the driver removes the
attachments of all, none and every other message while Thunderbird is closed, and Thunderbird,
started again, shows the same messages, the checked ones without their attachments' bodies, and
reads for each message the bytes the file holds for it."""

import unittest

import mailboxes
from thunderbird import Profile, Thunderbird
from views import PATTERNS, ShownCase, remove


class ReadBack(ShownCase):
    @classmethod
    def setUpClass(cls):
        cls.profile = Profile()
        cls.sources = mailboxes.sources()
        for source, content in cls.sources.items():
            for pattern in PATTERNS:
                cls.profile.add("%s-%s" % (source, pattern), content)
        # Thunderbird's own copy of the Python-written messages, in its current form.
        written = ["thunderbird-%s" % pattern for pattern in PATTERNS]
        for folder in written:
            cls.profile.add(folder, b"")
        cls.folders = ["%s-%s" % (s, p) for s in [*cls.sources, "thunderbird"] for p in PATTERNS]
        with Thunderbird(cls.profile) as thunderbird:
            thunderbird.call("copyInto", "python-none", written)
            cls.before = thunderbird.call("readFolders", cls.folders)
        cls.written = {folder: cls.profile.read(folder) for folder in cls.folders}
        cls.after = None

    @classmethod
    def tearDownClass(cls):
        cls.profile.close()

    def removed_and_read_again(self):
        if ReadBack.after is None:
            for folder in self.folders:
                remove(self, self.profile.path(folder), self.written[folder], folder.rsplit("-", 1)[1])
            with Thunderbird(self.profile) as thunderbird:
                ReadBack.after = thunderbird.call("readFolders", self.folders)
        return ReadBack.after

    def test_thunderbird_wrote_its_copy(self):
        copied = self.before["thunderbird-none"]["messages"]
        self.assertEqual(len(copied), len(self.before["python-none"]["messages"]))
        self.assertNotEqual(self.written["thunderbird-none"], self.sources["python"])

    def test_before_the_removal_thunderbird_reads_each_file(self):
        for folder in self.folders:
            if folder.rsplit("-", 1)[0] in mailboxes.TWINS:
                continue
            with self.subTest(folder=folder):
                self.assertReadsTheFile(self.before[folder], self.written[folder], folder)

    def test_after_the_removal_thunderbird_reads_each_file(self):
        after = self.removed_and_read_again()
        for folder in self.folders:
            with self.subTest(folder=folder):
                self.assertReadsTheFile(after[folder], self.profile.read(folder), folder)

    def test_same_messages_with_the_checked_attachments_emptied(self):
        after = self.removed_and_read_again()
        for folder in self.folders:
            source, pattern = folder.rsplit("-", 1)
            twin = "%s-%s" % (mailboxes.TWINS.get(source, source), pattern)
            with self.subTest(folder=folder):
                emptied = self.assertSameMessages(self.before[twin], after[folder], PATTERNS[pattern], folder)
                if pattern == "none":
                    self.assertEqual(emptied, 0)
                else:
                    self.assertGreater(emptied, 0, "%s: no attachment was emptied" % folder)

    def test_the_summary_is_not_used_stale(self):
        """Every folder whose bytes the removal changed is parsed anew; one whose bytes it kept
        (a CR LF mailbox, nothing checked) keeps its summary, which still fits."""
        after = self.removed_and_read_again()
        kept = [folder for folder in self.folders if self.profile.read(folder) == self.written[folder]]
        self.assertEqual(kept, ["generated-crlf-none"])
        for folder in self.folders:
            with self.subTest(folder=folder):
                self.assertEqual(after[folder]["reparsed"], folder not in kept)


if __name__ == "__main__":
    unittest.main()
