# SPDX-License-Identifier: GPL-3.0-or-later
"""What the file is besides its bytes survives the rewrite: permission bits, owner and group,
extended attributes and the ACL; links lead where they led; other hard links keep the old
content; a link that leads nowhere fails with the open error and changes nothing."""

import os
import subprocess
import unittest

from faultlib import (
    ONE_ATTACHMENT,
    ONE_ATTACHMENT_REMOVED,
    TIMEOUT,
    FaultCase,
    Scratch,
    cannot_open,
    remove_all,
    require_root,
    require_tool,
)


class Rewritten(FaultCase):
    def assertRewritten(self, scratch, result, path=None):
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(path or scratch.path, "rb") as mailbox:
            self.assertEqual(mailbox.read(), ONE_ATTACHMENT_REMOVED)


class PermissionBits(Rewritten):
    def test_bits_kept(self):
        for mode in (0o600, 0o640, 0o604, 0o664, 0o2660, 0o1644):
            with self.subTest(mode=oct(mode)), Scratch() as scratch:
                os.chmod(scratch.path, mode)
                self.assertRewritten(scratch, remove_all(scratch.path))
                self.assertEqual(oct(os.stat(scratch.path).st_mode & 0o7777), oct(mode))
                self.assertEqual(scratch.names(), ["Inbox"])


class OwnerAndGroup(Rewritten):
    """Root may give the new file any owner: it gets the mailbox's (for another user, as a
    root-run tool would find it)."""

    @classmethod
    def setUpClass(cls):
        require_root()

    def test_owner_and_group_kept(self):
        with Scratch() as scratch:
            os.chown(scratch.path, 4242, 4343)
            os.chmod(scratch.path, 0o6640)  # set-id bits, which chown would clear if set first
            self.assertRewritten(scratch, remove_all(scratch.path))
            status = os.stat(scratch.path)
            self.assertEqual((status.st_uid, status.st_gid, oct(status.st_mode & 0o7777)), (4242, 4343, oct(0o6640)))


class ExtendedAttributes(Rewritten):
    ATTRIBUTES = {"user.quillmere.note": b"kept", "user.quillmere.binary": b"\x00\x01\xff bytes\n"}

    def test_attributes_kept(self):
        with Scratch() as scratch:
            try:
                for name, value in self.ATTRIBUTES.items():
                    os.setxattr(scratch.path, name, value)
            except OSError as error:
                raise unittest.SkipTest("this file system refuses user attributes: %s" % error)
            self.assertRewritten(scratch, remove_all(scratch.path))
            kept = {name: os.getxattr(scratch.path, name) for name in os.listxattr(scratch.path)
                    if name.startswith("user.")}
            self.assertEqual(kept, self.ATTRIBUTES)


class AccessControlList(Rewritten):
    def test_acl_kept(self):
        with Scratch() as scratch:
            require_tool("setfacl", "-m", "u:4242:rw-,g:4343:r--,m::rw-", scratch.path)
            before = self.acl(scratch.path)
            self.assertIn("user:4242:rw-", before)
            self.assertRewritten(scratch, remove_all(scratch.path))
            self.assertEqual(self.acl(scratch.path), before)

    @staticmethod
    def acl(path):
        return subprocess.run(["getfacl", "--numeric", "--omit-header", path], capture_output=True, check=True,
                              timeout=TIMEOUT, text=True).stdout


class Links(Rewritten):
    def test_link_and_chain_keep_pointing_at_the_rewritten_file(self):
        chains = {
            "one relative link": [("link", "Inbox")],
            "a chain of three, absolute and relative": [("first", "{dir}/Inbox"), ("second", "first"),
                                                        ("third", "{dir}/second")],
        }
        for case, chain in chains.items():
            with self.subTest(case), Scratch() as scratch:
                links = [(os.path.join(scratch.dir, name), target.format(dir=scratch.dir)) for name, target in chain]
                for link, target in links:
                    os.symlink(target, link)
                self.assertRewritten(scratch, remove_all(links[-1][0]))
                for link, target in links:
                    self.assertEqual(os.readlink(link), target)
                self.assertEqual(scratch.names(), sorted(["Inbox"] + [name for name, _ in chain]))

    def test_link_leading_nowhere_fails_to_open_and_changes_nothing(self):
        cases = {
            "dangling link": (("Inbox-link", "missing/Inbox"),),
            "link loop": (("Inbox-link", "loop"), ("loop", "Inbox-link")),
        }
        reasons = {"dangling link": "No such file or directory", "link loop": "Too many levels of symbolic links"}
        for case, links in cases.items():
            with self.subTest(case), Scratch() as scratch:
                for link, target in links:
                    os.symlink(target, os.path.join(scratch.dir, link))
                path = os.path.join(scratch.dir, "Inbox-link")
                result = remove_all(path)
                # Both commands fail: List, then Execute! (which opens the file first).
                self.assertFailedWith(result, cannot_open(path, reasons[case]) * 2)
                self.assertUntouched(scratch, others=[link for link, _ in links])

    def test_other_hard_links_keep_the_old_content(self):
        # The new content gets a new file: every other name of the old one, a hard-link
        # snapshot or backup among them, still shows the mail as it was.
        with Scratch() as scratch:
            os.mkdir(os.path.join(scratch.dir, "snapshot"))
            others = [os.path.join(scratch.dir, "Inbox-copy"), os.path.join(scratch.dir, "snapshot", "Inbox")]
            for other in others:
                os.link(scratch.path, other)
            self.assertRewritten(scratch, remove_all(scratch.path))
            self.assertEqual(os.stat(scratch.path).st_nlink, 1)
            for other in others:
                with open(other, "rb") as old:
                    self.assertEqual(old.read(), ONE_ATTACHMENT)
                self.assertEqual(os.stat(other).st_nlink, 2)


if __name__ == "__main__":
    unittest.main()
