# SPDX-License-Identifier: GPL-3.0-or-later
"""A rewrite that fails at any of its steps, or is refused before them, leaves the mailbox byte for
byte as it was, leaves no file beside it, and says why, naming the mailbox (or the temporary file
that its folder refused)."""

import os
import re
import resource
import shutil
import signal
import subprocess
import time
import unittest

import faultlib
from faultlib import (
    NO_EXCHANGE,
    ONE_ATTACHMENT,
    ONE_ATTACHMENT_REMOVED,
    TIMEOUT,
    FaultCase,
    OtherUsers,
    Scratch,
    cannot_create,
    error_box,
    invocations,
    mount,
    multi_block_mailbox,
    private_mounts,
    refused,
    remove_all,
    require,
    run_driver,
    require_root,
    require_strace,
    require_tool,
    traced_removal,
    umount,
)

TEMPORARY = r"\.Inbox\.quillmere-\w{6}"
#: The temporary file as an error names it where its folder refuses it.
TEMPORARY_PATTERN = ".Inbox.quillmere-XXXXXX"
ON_TEMPORARY = r"^\w+\(\d+<[^>]*/" + TEMPORARY + ">"
DIRECTORY_SYNC = r"^fsync\(\d+<[^>]*/quillmere-faults-\w+>\)"
STREAM_WRITE_ERROR = error_box("Stream write error")


class InjectedFailures(FaultCase):
    """Each system call of the rewrite fails once, by strace's fault injection, on a file system
    that can exchange two names in one step and on one that cannot; the mailbox is large enough
    to be written in several blocks, and every block's write fails in turn."""

    @classmethod
    def setUpClass(cls):
        require_strace()
        cls.content = multi_block_mailbox()
        cls.calls = {}
        for flavour in ((), NO_EXCHANGE):
            with Scratch(cls.content) as dry:
                result, cls.calls[flavour], _ = traced_removal(dry.path, *flavour)
            assert result.returncode == 0, result.stderr

    def fail_call(self, name, pattern, error, flavour=(), number=None):
        """Fails the call of that name whose traced line matches (the first, or the given
        invocation); checks that it was that call and that nothing changed."""
        if number is None:
            numbers = invocations(self.calls[flavour], name, pattern)
            self.assertTrue(numbers, "the dry run made no %s matching %s" % (name, pattern))
            number = numbers[0]
        with Scratch(self.content) as scratch:
            result, _, injected = traced_removal(
                scratch.path, *flavour, "-e", "inject=%s:error=%s:when=%d" % (name, error, number))
            meant = [line for line in injected if line.startswith(name + "(") and re.search(pattern, line)]
            self.assertEqual(len(meant), 1, "the injected call is not the one meant: %s" % injected)
            self.assertUntouched(scratch)
            return result, scratch.path

    def test_every_step_fails_cleanly(self):
        temporary_path = r'"[^"]*/' + TEMPORARY + '"'
        directory_open = r'quillmere-faults-\w+", O_RDONLY\|O_CLOEXEC\|O_DIRECTORY'
        eio = "Input/output error"
        # The error names the mailbox, or the temporary file where its folder refused it.
        mailbox, in_folder = "Inbox", TEMPORARY_PATTERN
        steps = [
            ("creating the temporary file", (), "openat", temporary_path, "EACCES", "Permission denied", in_folder),
            ("giving it the permission bits", (), "fchmod", ON_TEMPORARY, "EIO", eio, mailbox),
            ("syncing it", (), "fsync", ON_TEMPORARY, "EIO", eio, mailbox),
            ("closing it", (), "close", ON_TEMPORARY, "EIO", eio, mailbox),
            ("exchanging it with the mailbox", (), "renameat2", temporary_path, "EIO", eio, mailbox),
            ("opening the directory", (), "openat", directory_open, "EACCES", "Permission denied", mailbox),
            ("syncing the directory", (), "fsync", DIRECTORY_SYNC, "EIO", eio, mailbox),
            ("renaming it over the mailbox", NO_EXCHANGE, "rename", temporary_path, "EIO", eio, mailbox),
            ("opening the directory after a rename", NO_EXCHANGE, "openat", directory_open, "EACCES",
             "Permission denied", mailbox),
            ("syncing the directory after a rename", NO_EXCHANGE, "fsync", DIRECTORY_SYNC, "EIO", eio, mailbox),
        ]
        for step, flavour, name, pattern, error, reason, named in steps:
            with self.subTest(step):
                result, path = self.fail_call(name, pattern, error, flavour)
                self.assertFailedWith(result, cannot_create(os.path.join(os.path.dirname(path), named), reason))

    def test_giving_it_the_owner_fails_cleanly(self):
        # Only where the new file is not the mailbox's owner's already is it given the owner.
        require_root()
        with Scratch(self.content) as scratch:
            os.chown(scratch.path, 4242, 4343)
            result, _, injected = traced_removal(scratch.path, "-e", "inject=fchown:error=EIO:when=1")
            self.assertEqual(len(injected), 1, injected)
            self.assertRegex(injected[0], ON_TEMPORARY)
            self.assertFailedWith(result, cannot_create(scratch.path, "Input/output error"))
            self.assertUntouched(scratch)
            self.assertEqual((os.stat(scratch.path).st_uid, os.stat(scratch.path).st_gid), (4242, 4343))

    def test_a_file_system_without_owners_or_bits(self):
        # Such a file system refuses every change of owner or bits (FUSE without them: ENOSYS;
        # FAT: EPERM), which matters only where the new file is not as the mailbox already.
        require_root()
        rows = [
            # what, mailbox owner or None, mailbox bits, the injected refusal, the error or None
            ("the owner is the new file's", None, 0o644, "fchown:error=ENOSYS", None),
            ("the bits are the new file's", None, 0o600, "fchmod:error=EPERM", None),
            ("another owner", (4242, 4343), 0o644, "fchown:error=ENOSYS", "Function not implemented"),
        ]
        for what, owner, mode, refusal, error in rows:
            with self.subTest(what), Scratch() as scratch:
                if owner:
                    os.chown(scratch.path, *owner)
                os.chmod(scratch.path, mode)
                result, _, _ = traced_removal(scratch.path, "-e", "inject=" + refusal)
                if error:
                    self.assertFailedWith(result, cannot_create(scratch.path, error))
                    self.assertUntouched(scratch)
                    continue
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(scratch.read(), ONE_ATTACHMENT_REMOVED)
                self.assertEqual(os.stat(scratch.path).st_mode & 0o7777, mode)

    def test_every_block_write_fails_cleanly(self):
        writes = invocations(self.calls[()], "write", ON_TEMPORARY)
        self.assertGreaterEqual(len(writes), 2, "the mailbox was written in one block")
        for block, number in enumerate(writes, 1):
            with self.subTest(block=block):
                result, _ = self.fail_call("write", ON_TEMPORARY, "ENOSPC", number=number)
                self.assertFailedWith(result, STREAM_WRITE_ERROR)

    def test_double_failures_say_where_each_content_is(self):
        # The directory sync after the replacement fails, and so does the way back: the mailbox
        # keeps the new content, the error says so with both full paths, and the old content
        # stays under a name that the stale-leftover cleanup does not take.
        with Scratch(self.content) as reference:
            self.assertEqual(remove_all(reference.path).returncode, 0)
            new_content = reference.read()
        rows = [
            ("the exchange back fails", (), ("-e", "inject=renameat2:error=EIO:when=2"), True),
            ("the old content's second name cannot be put back", NO_EXCHANGE, ("-e", "inject=rename:error=EIO:when=2"),
             True),
            ("the old content has no second name", NO_EXCHANGE, ("-e", "inject=link:error=EPERM"), False),
        ]
        for what, flavour, second, old_kept in rows:
            with self.subTest(what), Scratch(self.content) as scratch:
                sync = invocations(self.calls[flavour], "fsync", DIRECTORY_SYNC)[0]
                result, _, injected = traced_removal(
                    scratch.path, *flavour, "-e", "inject=fsync:error=EIO:when=%d" % sync, *second)
                self.assertEqual(len(injected), len(flavour) // 2 + 2, injected)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(scratch.read(), new_content, "the mailbox does not hold the new content")
                if old_kept:
                    self.assertOldContentKept(scratch, result)
                    continue
                self.assertEqual(scratch.names(), ["Inbox"])
                where = '; the new content is in "%s" and the old content is not kept' % scratch.path
                self.assertEqual(result.stderr, cannot_create(scratch.path, "Input/output error" + where))

    def test_every_name_fits_beside_the_longest_name_not_refused(self):
        # The old content's kept name is the longest the rewrite makes: with the longest mailbox
        # name that is not refused, it fits, and so does the second name before it, so where the
        # directory sync and the way back fail the old content is still there under its kept name.
        with Scratch(self.content) as probe:
            name = "I" * (os.pathconf(probe.dir, "PC_NAME_MAX") - 23)
        sync = invocations(self.calls[NO_EXCHANGE], "fsync", DIRECTORY_SYNC)[0]
        with Scratch(self.content, name=name) as scratch:
            result, _, injected = traced_removal(scratch.path, *NO_EXCHANGE, "-e", "inject=fsync:error=EIO:when=%d" % sync,
                                                 "-e", "inject=rename:error=EIO:when=2")
            self.assertEqual([line.split("(")[0] for line in injected], ["renameat2", "fsync", "rename"])
            self.assertOldContentKept(scratch, result)

    def assertOldContentKept(self, scratch, result):
        """The failed rewrite left the old content under its kept name, which the stale-leftover
        cleanup does not take, and the error says where each content is."""
        name = os.path.basename(scratch.path)
        others = [other for other in scratch.names() if other != name]
        self.assertEqual(len(others), 1, others)
        self.assertRegex(others[0], r"^\.%s\.quillmere-\w{6}\.kept$" % re.escape(name))
        self.assertIsNone(faultlib.LEFTOVER.match(others[0]), "the stale-leftover cleanup would take it")
        kept = os.path.join(scratch.dir, others[0])
        with open(kept, "rb") as old:
            self.assertEqual(old.read(), self.content, "the old content is not where the error says")
        where = '; the old content is kept in "%s" and the new content in "%s"' % (kept, scratch.path)
        self.assertEqual(result.stderr, cannot_create(scratch.path, "Input/output error" + where))

    def test_a_refused_second_name_does_not_stop_the_rename(self):
        # Neither an exchange nor a hard link (as on some file systems): the rename goes on.
        with Scratch() as scratch:
            result, _, injected = traced_removal(scratch.path, *NO_EXCHANGE, "-e", "inject=link:error=EPERM")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual([line.split("(")[0] for line in injected], ["renameat2", "link"])
            self.assertEqual(scratch.read(), ONE_ATTACHMENT_REMOVED)
            self.assertEqual(scratch.names(), ["Inbox"])


class FileSizeLimit(FaultCase):
    """A real short write: past the process's file size limit the kernel writes what fits and
    reports fewer bytes than asked, and the next write fails."""

    def test_short_write(self):
        with Scratch(ONE_ATTACHMENT * 400) as scratch:
            limit = len(scratch.content) // 3

            def limit_file_size():
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

            result = remove_all(scratch.path, preexec_fn=limit_file_size)
            self.assertFailedWith(result, STREAM_WRITE_ERROR)
            self.assertUntouched(scratch)


class PrivateMounts(FaultCase):
    """Mounts in a mount namespace of this test's own, so that nothing stays mounted whatever
    happens to the test."""

    @classmethod
    def setUpClass(cls):
        require_root()
        private_mounts()

    def setUp(self):
        self.mounted = []
        self.scratch = Scratch(b"")

    def tearDown(self):
        for target in reversed(self.mounted):
            umount(target)
        self.scratch.close()

    def mount_point(self, name, *options):
        target = os.path.join(self.scratch.dir, name)
        os.mkdir(target)
        mount(*options, target)
        self.mounted.append(target)
        return target

    def tmpfs(self, name="tmpfs", size="1m"):
        return self.mount_point(name, "-t", "tmpfs", "-o", "size=%s,mode=0755" % size, "tmpfs")


class MountedFileSystems(PrivateMounts):
    """A small tmpfs and a read-only bind mount."""

    def test_not_enough_free_space_fails_before_anything_is_created(self):
        # Neither the worst case (a byte more per line) nor the new content fits: ONE_ATTACHMENT's
        # attachment is a small part of it.
        directory = self.tmpfs()
        content = ONE_ATTACHMENT * 2000
        scratch = Scratch(content, parent=directory)
        self.assertLess(free_bytes(directory), len(ONE_ATTACHMENT_REMOVED) * 2000)
        result = remove_all(scratch.path, "status")
        self.assertRefusedForSpace(scratch, result)
        # The refusal comes right after the pass that works out the size: that pass repaints as
        # often as List did, and no third pass follows.
        listed = run_driver(scratch.path, "list", "status")
        repaints = lambda output: int(re.search(rb"repaints=(\d+)", output.stdout).group(1))
        self.assertEqual(repaints(result), 2 * repaints(listed))

    def test_the_new_content_decides_where_the_worst_case_does_not_fit(self):
        # Attachments make up most of the mailbox, and the tmpfs holds it but not a second copy:
        # removing them all fits, writing it all back does not.
        directory = self.tmpfs()
        content = attachment_heavy_mailbox()
        scratch = Scratch(content, parent=directory)
        free = free_bytes(directory)
        self.assertLess(free, len(content))
        result = remove_all(scratch.path)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(scratch.read(), attachment_heavy_mailbox(removed=True))
        self.assertEqual(scratch.names(), ["Inbox"])

        wait_until_free(directory, len(content))  # the old content is freed after the command
        with open(scratch.path, "wb") as restored:
            restored.write(content)
        self.assertRefusedForSpace(scratch, run_driver(scratch.path, "list", "check=none", "execute"))

    def test_the_replaced_content_is_freed_after_the_command(self):
        # A large mailbox's old content is freed by the command itself, which closes and removes it.
        directory = self.mount_point("tmpfs", "-t", "tmpfs", "-o", "size=96m,mode=0755", "tmpfs")
        scratch = Scratch(attachment_heavy_mailbox(messages=2400), parent=directory)
        self.assertGreater(len(scratch.content), 64 << 20)
        result = remove_all(scratch.path)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(scratch.read(), attachment_heavy_mailbox(removed=True, messages=2400))
        status = os.statvfs(directory)
        room = status.f_blocks * status.f_frsize - len(scratch.read()) - 256 * 1024
        self.assertGreaterEqual(wait_until_free(directory, room), room, "the old content was never freed")

    def assertRefusedForSpace(self, scratch, result):
        before = os.stat(scratch.dir).st_mtime_ns
        self.assertFailedWith(result, cannot_create(scratch.path, "Not enough free space"))
        self.assertUntouched(scratch)
        self.assertEqual(os.stat(scratch.dir).st_mtime_ns, before, "a file was created and removed")

    def test_enough_free_space_is_used(self):
        directory = self.tmpfs()
        scratch = Scratch(ONE_ATTACHMENT * 1000, parent=directory)
        result = remove_all(scratch.path)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(scratch.read(), ONE_ATTACHMENT_REMOVED * 1000)
        self.assertEqual(scratch.names(), ["Inbox"])

    def test_read_only_file_system(self):
        source = os.path.join(self.scratch.dir, "source")
        os.mkdir(source)
        scratch = Scratch(parent=source)
        view = self.mount_point("view", "--bind", scratch.dir)
        mount("-o", "remount,bind,ro", view)
        path = os.path.join(view, "Inbox")
        result = remove_all(path)
        self.assertFailedWith(result, cannot_create(path, "Read-only file system"))
        self.assertUntouched(scratch)

    def test_file_system_fills_up_during_the_write(self):
        # Another program takes the free space after the check: the driver is stopped once its
        # temporary file exists, the tmpfs filled but for 64 KiB, and the driver let go on; the
        # kernel then writes what fits (a short write) and refuses the rest.
        require_strace()
        directory = self.tmpfs()
        scratch = Scratch(ONE_ATTACHMENT * 400, parent=directory)
        trace_file = self.scratch.dir + "/trace"
        strace = subprocess.Popen(
            ["strace", "-o", trace_file, "-y", "-e", "trace=fchmod,write", "-e", "inject=fchmod:signal=SIGSTOP:when=1",
             faultlib.DRIVER, "path=" + scratch.path, "list", "check=all", "execute"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            driver = wait_until_stopped(strace.pid, trace_file)
            fill_leaving(directory, 64 * 1024)
            os.kill(driver, signal.SIGCONT)
            _, stderr = strace.communicate(timeout=TIMEOUT)
        finally:
            if strace.poll() is None:
                strace.kill()
                strace.wait()
        self.assertEqual(stderr, STREAM_WRITE_ERROR)
        self.assertEqual(scratch.read(), scratch.content)
        self.assertEqual(scratch.names(), ["Inbox"])
        with open(trace_file) as traced:
            writes = [line for line in traced if line.startswith("write(") and re.match(ON_TEMPORARY, line)]
        short = re.match(r".*, (\d+)\) += (\d+)$", writes[0].rstrip())
        self.assertTrue(short and 0 < int(short.group(2)) < int(short.group(1)), writes)
        self.assertIn("ENOSPC", writes[1])


def free_bytes(directory):
    status = os.statvfs(directory)
    return status.f_bavail * status.f_frsize


def wait_until_free(directory, room):
    """The free bytes once at least room are free, or when that takes too long."""
    deadline = time.monotonic() + TIMEOUT
    while free_bytes(directory) < room and time.monotonic() < deadline:
        time.sleep(0.01)
    return free_bytes(directory)


def attachment_heavy_mailbox(removed=False, messages=20):
    """About 600 KiB of messages that are mostly base64 attachment lines, LF breaks; with
    removed, what the removal makes of it with every message checked."""
    body = b"QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaGlqa2xtbm9wcXJzdHV2d3h5ejAxMjM0\n" * 400
    chunks = []
    for number in range(messages):
        chunks.append(
            b"From - Mon Jan 01 00:00:00 2007\n"
            b"Date: Mon, 1 Jan 2007 10:%02d:00 +0100\n"
            b'Content-Type: multipart/mixed; boundary="B"\n'
            b"\n"
            b"--B\n"
            b"Content-Type: application/octet-stream; name=\"data.bin\"\n"
            b"\n" % number)
        chunks.append(b"" if removed else body)
        chunks.append(b"--B--\n\n")
    content = b"".join(chunks)
    return content.replace(b"\n", b"\r\n") if removed else content


def wait_until_stopped(strace_pid, trace_file):
    """The pid of strace's child once strace reports it stopped by the injected signal."""
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        if os.path.exists(trace_file):
            with open(trace_file) as traced:
                if "--- stopped by SIGSTOP ---" in traced.read():
                    with open("/proc/%d/task/%d/children" % (strace_pid, strace_pid)) as children:
                        return int(children.read().split()[0])
        time.sleep(0.01)
    raise AssertionError("the driver never stopped at its temporary file")


def fill_leaving(directory, room):
    """Fills the file system but for about room bytes, as another program writing would."""
    fd = os.open(os.path.join(directory, "filler"), os.O_WRONLY | os.O_CREAT | os.O_CLOEXEC, 0o644)
    try:
        block = b"\0" * 65536
        while True:
            try:
                if os.write(fd, block) == 0:
                    break
            except OSError:
                break
        os.ftruncate(fd, max(0, os.fstat(fd).st_size - room))
    finally:
        os.close(fd)


class RefusedBeforeTheWork(PrivateMounts):
    """What no rename can replace, or no name of the rewrite fit beside, is refused before the
    mailbox is read, so before any file is made: the folder's time stays as it was. On tmpfs, which
    takes the append-only and immutable flags."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        require_strace()

    def setUp(self):
        super().setUp()
        self.folder = self.tmpfs("folder", "16m")

    def mailbox(self, name="Inbox"):
        scratch = Scratch(parent=self.folder, name=name)
        self.addCleanup(scratch.close)
        return scratch

    def bound_file(self, source_folder):
        scratch = self.mailbox()
        source = os.path.join(source_folder, "source-of-Inbox")
        with open(source, "wb") as out:
            out.write(scratch.content)
        mount("--bind", source, scratch.path)
        self.mounted.append(scratch.path)
        return scratch

    def flagged(self, flag, on_folder=False):
        scratch = self.mailbox()
        where = scratch.dir if on_folder else scratch.path
        require_tool("chattr", flag, where)
        self.addCleanup(subprocess.run, ["chattr", flag.replace("+", "-"), where], capture_output=True)
        return scratch

    def test_refused_before_any_file_is_made(self):
        name_max = os.pathconf(self.folder, "PC_NAME_MAX")
        rows = [
            ("a file bound from another file system", lambda: self.bound_file(self.tmpfs("other")),
             "The mailbox is a mount point and cannot be replaced"),
            ("a file bound from the same file system", lambda: self.bound_file(self.folder),
             "The mailbox is a mount point and cannot be replaced"),
            ("an append-only mailbox", lambda: self.flagged("+a"), "The mailbox is append-only and cannot be replaced"),
            ("an immutable mailbox", lambda: self.flagged("+i"), "The mailbox is immutable and cannot be replaced"),
            ("an append-only folder", lambda: self.flagged("+a", on_folder=True),
             "The mailbox's folder is append-only, so the mailbox cannot be replaced"),
            ("an immutable folder", lambda: self.flagged("+i", on_folder=True),
             "The mailbox's folder is immutable, so the mailbox cannot be replaced"),
        ]
        # The longest name the rewrite makes, the old content's ".<name>.quillmere-XXXXXX.kept",
        # has 23 bytes more than the mailbox's.
        rows += [("a name %d bytes short of the limit" % room, lambda room=room: self.mailbox("I" * (name_max - room)),
                  "The mailbox's name is too long for a temporary file beside it") for room in (22, 19, 17)]
        for what, make, reason in rows:
            with self.subTest(what):
                scratch = make()
                names = scratch.names()
                folder_time = os.stat(scratch.dir).st_mtime_ns
                self.assertRefusedBeforeReading(scratch.path, cannot_create(scratch.path, reason))
                self.assertEqual(scratch.read(), scratch.content, "the mailbox changed")
                self.assertEqual(scratch.names(), names)
                self.assertEqual(os.stat(scratch.dir).st_mtime_ns, folder_time, "a file was made")

    def test_what_only_looks_alike_is_rewritten(self):
        name_max = os.pathconf(self.folder, "PC_NAME_MAX")

        def on_overlay():
            # Its files show their lower layer's device, not the folder's: no mount point.
            lower = self.tmpfs("lower")
            upper = self.tmpfs("upper")
            os.mkdir(os.path.join(upper, "changes"))
            os.mkdir(os.path.join(upper, "work"))
            scratch = Scratch(parent=lower)
            self.addCleanup(scratch.close)
            view = self.mount_point("view", "-t", "overlay", "-o", "lowerdir=%s,upperdir=%s/changes,workdir=%s/work"
                                    % (lower, upper, upper), "overlay")
            seen = os.path.join(view, os.path.basename(scratch.dir), "Inbox")
            self.assertNotEqual(os.stat(seen).st_dev, os.stat(os.path.dirname(seen)).st_dev)
            return seen

        rows = [
            ("a name 23 bytes short of the limit", lambda: self.mailbox("I" * (name_max - 23)).path),
            ("a file of an overlay whose layers lie on two file systems", on_overlay),
        ]
        for what, make in rows:
            with self.subTest(what):
                path = make()
                result = remove_all(path)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(path, "rb") as mailbox:
                    self.assertEqual(mailbox.read(), ONE_ATTACHMENT_REMOVED)
                self.assertEqual(os.listdir(os.path.dirname(path)), [os.path.basename(path)])


class OtherUser(OtherUsers):
    """The driver runs as nobody: what that user may not do fails before anything changes."""

    NOBODY = 65534

    def remove_all_as_nobody(self, scratch, *groups):
        return self.remove_all_as(scratch, self.NOBODY, self.NOBODY, *groups)

    def test_directory_not_writable(self):
        # The folder refuses the temporary file: the error names that file in it, not the mailbox.
        scratch = self.scratch((0, 0), 0o755, (65534, 65534), 0o644)
        result = self.remove_all_as_nobody(scratch)
        self.assertFailedWith(result, cannot_create(os.path.join(scratch.dir, TEMPORARY_PATTERN), "Permission denied"))
        self.assertUntouched(scratch)
        # A failure that arises while saving comes after the pass's own error, here the List
        # index error of an Execute! before any List.
        unlisted = subprocess.run(self.as_user(self.NOBODY, self.NOBODY) + [self.driver, "path=" + scratch.path,
                                                                            "execute"],
                                  capture_output=True, timeout=TIMEOUT, stdin=subprocess.DEVNULL)
        self.assertFailedWith(unlisted, error_box("List index out of bounds (0)"))
        self.assertUntouched(scratch)

    def test_mailbox_not_writable_in_a_writable_directory(self):
        # The rename would need only the directory: the file's own permission must still count.
        scratch = self.scratch((65534, 65534), 0o755, (0, 0), 0o644)
        result = self.remove_all_as_nobody(scratch)
        self.assertFailedWith(result, cannot_create(scratch.path, "Permission denied"))
        self.assertUntouched(scratch)
        self.assertEqual(os.stat(scratch.path).st_uid, 0)

    def test_another_users_mailbox_in_a_sticky_directory(self):
        # Anyone may write the mailbox, but the new file could not be root's, nor could it replace
        # root's file there.
        scratch = self.scratch((0, 0), 0o1777, (0, 0), 0o666)
        result = self.remove_all_as_nobody(scratch)
        self.assertFailedWith(result, cannot_create(scratch.path,
                                                    "The mailbox's owner and group (user root, group root) cannot be kept"))
        self.assertUntouched(scratch)

    def test_group_kept_where_only_the_group_must_be_set(self):
        group = 4242
        scratch = self.scratch((65534, 65534), 0o755, (65534, group), 0o664)
        result = self.remove_all_as_nobody(scratch, group)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(scratch.read(), ONE_ATTACHMENT_REMOVED)
        status = os.stat(scratch.path)
        self.assertEqual((status.st_uid, status.st_gid, status.st_mode & 0o7777), (65534, group, 0o664))


if __name__ == "__main__":
    unittest.main()
