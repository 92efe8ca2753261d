# SPDX-License-Identifier: GPL-3.0-or-later
"""Thunderbird's own work on the folders and Execute! before and after it: Thunderbird compacts
a folder that Execute! rewrote, and Execute! rewrites folders that Thunderbird compacted or whose
flags it changed in place (X-Mozilla-Status); every message is kept."""

import unittest

import mailboxes
from thunderbird import Profile, Thunderbird
from views import PATTERNS, ShownCase, remove

FOLDERS = ("compacted-after-execute", "execute-after-compaction", "execute-after-flags")


class OwnWork(ShownCase):
    @classmethod
    def setUpClass(cls):
        cls.profile = Profile()
        cls.content = mailboxes.python_written()
        for folder in FOLDERS:
            cls.profile.add(folder, cls.content)

    @classmethod
    def tearDownClass(cls):
        cls.profile.close()

    def test_own_work_and_execute_keep_every_message(self):
        profile = self.profile
        remove(self, profile.path("compacted-after-execute"), self.content, "all")
        executed = profile.read("compacted-after-execute")
        with Thunderbird(profile) as thunderbird:
            before = thunderbird.call("readFolders", FOLDERS)
            compactions = {folder: thunderbird.call("deleteFirstAndCompact", folder)
                           for folder in ("compacted-after-execute", "execute-after-compaction")}
            self.assertGreater(thunderbird.call("changeFlags", "execute-after-flags"), 0)
            worked = thunderbird.call("readFolders", FOLDERS)
        for folder, compaction in compactions.items():
            with self.subTest(folder=folder, step="Thunderbird's compaction"):
                self.assertGreater(compaction["expunged"], 0, compaction)
                self.assertEqual(compaction["left"], 0, "%s: compaction left deleted bytes: %s" % (folder, compaction))
                self.assertEqual(compaction["deleted"], before[folder]["messages"][0]["id"])
                kept = dict(before[folder], messages=before[folder]["messages"][1:])
                self.assertSameMessages(kept, worked[folder], PATTERNS["none"], folder, status=False)
                self.assertReadsTheFile(worked[folder], profile.read(folder), folder)
        self.assertNotEqual(profile.read("compacted-after-execute"), executed, "the compaction did not rewrite")
        self.assertNotEqual(profile.read("execute-after-flags"), self.content, "no flag was written into the file")
        self.assertNotEqual([m["flags"] for m in worked["execute-after-flags"]["messages"]],
                            [m["flags"] for m in before["execute-after-flags"]["messages"]])

        for folder in ("execute-after-compaction", "execute-after-flags"):
            remove(self, profile.path(folder), profile.read(folder), "all")
        with Thunderbird(profile) as thunderbird:
            after = thunderbird.call("readFolders", FOLDERS)
        for folder in FOLDERS:
            with self.subTest(folder=folder, step="Thunderbird again"):
                checked = PATTERNS["none" if folder == "compacted-after-execute" else "all"]
                self.assertSameMessages(worked[folder], after[folder], checked, folder)
                self.assertReadsTheFile(after[folder], profile.read(folder), folder)


if __name__ == "__main__":
    unittest.main()
