# SPDX-License-Identifier: GPL-3.0-or-later
"""While Thunderbird runs on the profile, List and Execute! refuse with the running-client text
and change nothing, on folders it has opened and on one it has not, and wherever the profile's
folders are: a mailbox linked out of the profile, a linked Local Folders, Local Folders set
outside the profile; once it has quit they work. Where the profile's file system has no fcntl
locks, Thunderbird marks the profile with its "lock" link alone: refused while it runs, naming the
link, and rewritten once the process it names is gone."""

import os
import shutil
import tempfile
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

    def test_refused_while_thunderbird_runs_without_fcntl_locks(self):
        profile = Profile()
        self.addCleanup(profile.close)
        content = mailboxes.python_written()
        profile.add("Inbox", content)
        path = profile.path("Inbox")
        link = os.path.join(profile.dir, "lock")
        thunderbird = Thunderbird(profile, fcntl_locks=False).__enter__()
        try:
            shown = thunderbird.call("readFolders", ["Inbox"])
            self.assertGreater(len(shown["Inbox"]["messages"]), 0, "Thunderbird must show the folder")
            self.assertRegex(os.readlink(link), r"^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+:[0-9]+$",
                             "Thunderbird's link without the fcntl lock: ADDRESS:PID, no +")
            result = run_driver(path, "list", "items", "check=all", "execute")
            reason = RUNNING + ', or remove its lock "%s" if it is no longer running' % link
            self.assertEqual(result.stderr, cannot_open(path, reason) * 2)
            self.assertEqual(result.stdout, b"", "the list must stay empty")
            self.assertEqual(profile.read("Inbox"), content, "the mailbox changed")
        finally:
            thunderbird.kill()
        self.assertTrue(os.path.islink(link), "a crashed Thunderbird leaves its lock link behind")
        result = remove_all(path)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotEqual(profile.read("Inbox"), content)

    def test_refused_wherever_the_folders_are(self):
        content = mailboxes.python_written()
        for layout in ("a linked mailbox", "a linked Local Folders", "Local Folders set in prefs.js"):
            with self.subTest(layout=layout):
                self.check_refused_wherever(layout, content)

    def check_refused_wherever(self, layout, content):
        disk = tempfile.mkdtemp(prefix="quillmere-disk-")  # another disk the user moved mail to
        self.addCleanup(shutil.rmtree, disk, True)
        outside = os.path.join(disk, "Local Folders")
        os.makedirs(outside)
        profile = Profile(outside if layout == "Local Folders set in prefs.js" else None)
        self.addCleanup(profile.close)
        if layout == "a linked mailbox":
            with open(os.path.join(outside, "moved"), "wb") as out:
                out.write(content)
            os.symlink(os.path.join(outside, "moved"), profile.path("moved"))
            named = [profile.path("moved")]
        else:
            if layout == "a linked Local Folders":
                os.rmdir(profile.folders)
                os.symlink(outside, profile.folders)
            profile.add("moved", content)
            named = [profile.path("moved"), os.path.join(outside, "moved")]
        # The driver's own home lists the profile, as the user's ~/.thunderbird/profiles.ini does.
        home = tempfile.mkdtemp(prefix="quillmere-home-")
        self.addCleanup(shutil.rmtree, home, True)
        os.makedirs(os.path.join(home, ".thunderbird"))
        with open(os.path.join(home, ".thunderbird", "profiles.ini"), "w") as ini:
            ini.write("[Profile0]\nName=default\nIsRelative=0\nPath=%s\nDefault=1\n" % profile.dir)
        env = dict(os.environ, HOME=home)
        with Thunderbird(profile) as thunderbird:
            shown = thunderbird.call("readFolders", ["moved"])
            self.assertGreater(len(shown["moved"]["messages"]), 0, "Thunderbird must show the folder")
            for path in named:
                result = run_driver(path, "list", "items", "check=all", "execute", env=env)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr, cannot_open(path, RUNNING) * 2, path)
                self.assertEqual(result.stdout, b"", "the list must stay empty")
                with open(os.path.join(outside, "moved"), "rb") as mailbox:
                    self.assertEqual(mailbox.read(), content, "the mailbox changed")
                self.assertEqual([n for n in os.listdir(outside) if LEFTOVER.match(n)], [],
                                 "something was left beside the mailbox")
        result = remove_all(named[-1], env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(outside, "moved"), "rb") as mailbox:
            self.assertNotEqual(mailbox.read(), content)


if __name__ == "__main__":
    unittest.main()
