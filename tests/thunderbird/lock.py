# SPDX-License-Identifier: GPL-3.0-or-later
"""While Thunderbird runs on the profile, List and Execute! refuse with the running-client text
and change nothing, on folders it has opened and on one it has not; once it has quit they work."""

import os
import unittest

import mailboxes
from faultlib import LEFTOVER, cannot_open, remove_all, run_driver
from thunderbird import Profile, Thunderbird

RUNNING = "The mail client that uses this mailbox is running; close it first"


class Lock(unittest.TestCase):
    def test_refused_while_thunderbird_runs(self):
        profile = Profile()
        self.addCleanup(profile.close)
        content = mailboxes.python_written()
        folders = {"opened": content, "opened-crlf": mailboxes.generated("--crlf"), "never-opened": content}
        for folder, data in folders.items():
            profile.add(folder, data)
        with Thunderbird(profile) as thunderbird:
            shown = thunderbird.call("readFolders", ["opened", "opened-crlf"])
            self.assertGreater(len(shown["opened"]["messages"]), 0)
            for folder, data in folders.items():
                with self.subTest(folder=folder):
                    path = profile.path(folder)
                    result = run_driver(path, "list", "items", "check=all", "execute")
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertEqual(result.stderr, cannot_open(path, RUNNING) * 2)
                    self.assertEqual(result.stdout, b"", "the list must stay empty")
                    self.assertEqual(profile.read(folder), data, "the mailbox changed")
                    self.assertEqual([n for n in os.listdir(profile.folders) if LEFTOVER.match(n)], [],
                                     "something was left beside the mailbox")
        for folder, data in folders.items():
            with self.subTest(folder=folder, thunderbird="closed"):
                result = remove_all(profile.path(folder))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertNotEqual(profile.read(folder), data)


if __name__ == "__main__":
    unittest.main()
