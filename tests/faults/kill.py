# SPDX-License-Identifier: GPL-3.0-or-later
"""A kill at any point of the removal leaves the old mailbox or the new one, complete; what a
kill leaves beside it is recognisably ours by name and hidden from mail clients."""

import unittest

from faultlib import (
    NO_EXCHANGE,
    LEFTOVER,
    FaultCase,
    Scratch,
    multi_block_mailbox,
    remove_all,
    require_strace,
    traced_removal,
)



class KillAtEveryCall(FaultCase):
    """SIGKILL by strace at each system call the removal makes once it opens the mailbox, one
    run per call, on a file system that can exchange names and on one that cannot."""

    @classmethod
    def setUpClass(cls):
        require_strace()
        cls.old = multi_block_mailbox(messages=20)
        with Scratch(cls.old) as reference:
            result = remove_all(reference.path)
            assert result.returncode == 0, result.stderr
            cls.new = reference.read()
        assert cls.new != cls.old

    def removal_calls(self, flavour):
        """(name, invocation number) of every call from the removal's open of the mailbox on."""
        with Scratch(self.old) as dry:
            result, calls, _ = traced_removal(dry.path, *flavour)
            self.assertEqual(result.returncode, 0, result.stderr)
        opens = [i for i, (name, _, line) in enumerate(calls) if name == "openat" and '/Inbox", O_RDONLY' in line]
        self.assertEqual(len(opens), 2, "expected one open by the list and one by the removal")
        # The C library picks the temporary name by rejection sampling, so how often it asks for
        # random bytes changes from run to run; a kill there falls where one at the next call does.
        return [(name, number) for name, number, _ in calls[opens[1]:] if name != "getrandom"]

    def check_kills(self, flavour):
        outcomes = {"old": 0, "new": 0, "left a file": 0}
        for name, number in self.removal_calls(flavour):
            with self.subTest(call=name, invocation=number), Scratch(self.old) as scratch:
                result, _, _ = traced_removal(
                    scratch.path, *flavour, "-e", "inject=%s:signal=SIGKILL:when=%d" % (name, number))
                self.assertIn(result.returncode, (-9, 128 + 9), "the driver was not killed there")
                content = scratch.read()
                self.assertIn(content, (self.old, self.new), "the mailbox is neither the old nor the new one")
                outcomes["old" if content == self.old else "new"] += 1
                others = [entry for entry in scratch.names() if entry != "Inbox"]
                for entry in others:
                    match = LEFTOVER.match(entry)
                    self.assertTrue(match and match.group("mailbox") == "Inbox", "not recognisably ours: " + entry)
                outcomes["left a file"] += bool(others)
        # The kills must have fallen before, inside and after the replacement.
        self.assertTrue(all(outcomes.values()), outcomes)

    def test_kill_with_exchanged_names(self):
        self.check_kills(())

    def test_kill_with_a_second_name_and_a_rename(self):
        self.check_kills(NO_EXCHANGE)


if __name__ == "__main__":
    unittest.main()
