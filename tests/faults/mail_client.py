# SPDX-License-Identifier: GPL-3.0-or-later
"""A running Thunderbird, played by this test process holding the write lock on its profile's
.parentlock: the driver's List and Execute! fail with the mail client's text and change nothing,
and work again once the lock is let go."""

import fcntl
import os
import unittest

from faultlib import ONE_ATTACHMENT_REMOVED, FaultCase, Scratch, cannot_open, run_driver


class RunningMailClient(FaultCase):
    def test_refused_while_the_profile_is_locked(self):
        with Scratch(b"") as profile:
            folder = os.path.join(profile.dir, "Mail", "Local Folders")
            os.makedirs(folder)
            scratch = Scratch(parent=folder)
            self.addCleanup(scratch.close)
            lock = open(os.path.join(profile.dir, ".parentlock"), "wb")
            self.addCleanup(lock.close)
            steps = ("list", "items", "check=all", "execute")

            fcntl.lockf(lock, fcntl.LOCK_EX)
            result = run_driver(scratch.path, *steps)
            running = "The mail client that uses this mailbox is running; close it first"
            self.assertFailedWith(result, cannot_open(scratch.path, running) * 2)
            self.assertEqual(result.stdout, b"", "the list must stay empty")
            self.assertUntouched(scratch)

            fcntl.lockf(lock, fcntl.LOCK_UN)
            result = run_driver(scratch.path, *steps)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(scratch.read(), ONE_ATTACHMENT_REMOVED)


if __name__ == "__main__":
    unittest.main()
