# SPDX-License-Identifier: GPL-3.0-or-later
"""What the file is besides its bytes survives the rewrite, or the rewrite is refused: permission
bits, owner and group, extended attributes and the ACL, none inherited; links lead where they
led; other hard links keep the old content; a link that leads nowhere fails with the open error
and changes nothing."""

import errno
import os
import struct
import subprocess
import unittest

from faultlib import (
    ONE_ATTACHMENT,
    ONE_ATTACHMENT_REMOVED,
    TIMEOUT,
    FaultCase,
    OtherUsers,
    Scratch,
    cannot_create,
    cannot_open,
    remove_all,
    require_root,
    require_strace,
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


class UsersRun(OtherUsers, Rewritten):
    """Run by a user, the rewrite keeps the mailbox's owner, group and bits exactly, set-user-ID and
    set-group-ID bits included (which the kernel clears at a write by such a process), or refuses
    with what cannot be kept and changes nothing; where the process evidently cannot keep them,
    it refuses before it reads the mailbox."""

    OWNER, MEMBER, GROUP = 4242, 4244, 4343

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        require_strace()

    def test_kept_or_refused(self):
        owner, member, group = self.OWNER, self.MEMBER, self.GROUP
        group_lost = "The mailbox's group (group %d) cannot be kept" % group
        rows = [
            # what, folder (owner, mode), mailbox (owner, mode), runner (uid, gid, groups), refusal,
            # whether it is refused before the mailbox is read (else a temporary file is made first)
            ("the owner, not in the mailbox's group", ((owner, owner), 0o755), ((owner, group), 0o660),
             (owner, owner), group_lost, True),
            ("another member of the group, in a set-group-ID folder", ((0, group), 0o2775), ((owner, group), 0o660),
             (member, member, group), "The mailbox's owner (user %d) cannot be kept" % owner, True),
            # Only a file system that gives every new file its folder's group would keep it.
            ("the owner, not in the group that the folder has", ((owner, group), 0o775), ((owner, group), 0o660),
             (owner, owner), group_lost, False),
            ("a set-group-ID bit for a group the owner is not in", ((0, group), 0o2777), ((owner, group), 0o2660),
             (owner, owner), "The mailbox's permission bits (2660) cannot be kept", True),
            ("the owner, in the mailbox's group", ((owner, owner), 0o755), ((owner, group), 0o660),
             (owner, owner, group), None, None),
            ("its owner, a member, in a set-group-ID folder", ((0, group), 0o2775), ((member, group), 0o2660),
             (member, member, group), None, None),
            ("set-user-ID, its owner", ((owner, owner), 0o755), ((owner, owner), 0o4600), (owner, owner), None, None),
            ("set-group-ID with group execute, its owner in the group", ((owner, owner), 0o755),
             ((owner, group), 0o2670), (owner, owner, group), None, None),
            ("both, its owner in the group", ((owner, owner), 0o755), ((owner, group), 0o6770), (owner, owner, group),
             None, None),
        ]
        for what, (folder_owner, folder_mode), (mailbox_owner, mailbox_mode), runner, refusal, early in rows:
            with self.subTest(what):
                scratch = self.scratch(folder_owner, folder_mode, mailbox_owner, mailbox_mode)
                folder_time = os.stat(scratch.dir).st_mtime_ns
                if early:
                    self.assertRefusedBeforeReading(scratch.path, cannot_create(scratch.path, refusal),
                                                    self.as_user(*runner) + [self.driver])
                result = self.remove_all_as(scratch, *runner)
                status = os.stat(scratch.path)
                self.assertEqual(((status.st_uid, status.st_gid), oct(status.st_mode & 0o7777)),
                                 (mailbox_owner, oct(mailbox_mode)))
                if refusal is None:
                    self.assertRewritten(scratch, result)
                    self.assertEqual(scratch.names(), ["Inbox"])
                    continue
                self.assertFailedWith(result, cannot_create(scratch.path, refusal))
                self.assertUntouched(scratch)
                if early:
                    self.assertEqual(os.stat(scratch.dir).st_mtime_ns, folder_time, "a file was made and removed")


class FileCapabilities(OtherUsers, Rewritten):
    """File capabilities, which the kernel takes away at every write and chown: root's run gives
    them to the new content after its last write; a user's run, which may not set them, refuses
    before it reads the mailbox."""

    OWNER = 4242
    #: cap_net_raw permitted, as setcap writes it (revision 2, no effective bit)
    CAPABILITIES = struct.pack("<5I", 0x02000000, 1 << 13, 0, 0, 0)
    NOT_KEPT = "The mailbox's file capabilities cannot be kept"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        require_strace()

    def with_capabilities(self):
        scratch = self.scratch((self.OWNER, self.OWNER), 0o755, (self.OWNER, self.OWNER), 0o640)
        try:
            os.setxattr(scratch.path, "security.capability", self.CAPABILITIES)
        except OSError as error:
            raise unittest.SkipTest("file capabilities are refused here: %s" % error)
        return scratch

    def test_kept_in_roots_run(self):
        scratch = self.with_capabilities()
        self.assertRewritten(scratch, remove_all(scratch.path))
        self.assertEqual(os.getxattr(scratch.path, "security.capability"), self.CAPABILITIES)
        status = os.stat(scratch.path)
        self.assertEqual((status.st_uid, status.st_gid, oct(status.st_mode & 0o7777)),
                         (self.OWNER, self.OWNER, oct(0o640)))

    def test_refused_in_a_users_run(self):
        scratch = self.with_capabilities()
        self.assertRefusedBeforeReading(scratch.path, cannot_create(scratch.path, self.NOT_KEPT),
                                        self.as_user(self.OWNER, self.OWNER) + [self.driver])
        self.assertUntouched(scratch)
        self.assertEqual(os.getxattr(scratch.path, "security.capability"), self.CAPABILITIES)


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

    def test_no_acl_inherited_from_the_folder(self):
        # The folder's default ACL would let user 4245 read the new file; the mailbox had no ACL.
        with Scratch() as scratch:
            os.chmod(scratch.path, 0o640)
            require_tool("setfacl", "-d", "-m", "u:4245:rw-", scratch.dir)
            self.assertRewritten(scratch, remove_all(scratch.path))
            self.assertEqual(self.acl(scratch.path), "user::rw-\ngroup::r--\nother::---\n\n")
            self.assertFalse(has_access_acl(scratch.path), "the new file has an ACL")
            self.assertEqual(os.stat(scratch.path).st_mode & 0o7777, 0o640)

    def test_acl_kept_exactly_in_a_folder_with_a_default_acl(self):
        with Scratch() as scratch:
            require_tool("setfacl", "-m", "u:4242:rw-,g:4343:r--,m::rw-", scratch.path)
            require_tool("setfacl", "-d", "-m", "u:4245:rwx,g:4346:rwx", scratch.dir)
            before = self.acl(scratch.path)
            self.assertNotIn("4245", before)
            self.assertRewritten(scratch, remove_all(scratch.path))
            self.assertEqual(self.acl(scratch.path), before)

    @staticmethod
    def acl(path):
        return subprocess.run(["getfacl", "--numeric", "--omit-header", path], capture_output=True, check=True,
                              timeout=TIMEOUT, text=True).stdout


def has_access_acl(path):
    try:
        os.getxattr(path, "system.posix_acl_access")
    except OSError as error:
        if error.errno in (errno.ENODATA, errno.EOPNOTSUPP):
            return False
        raise
    return True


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
