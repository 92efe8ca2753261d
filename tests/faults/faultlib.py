# SPDX-License-Identifier: GPL-3.0-or-later
"""What the fault tests share: the driver, scratch mailboxes, the checks that a failed rewrite
left everything as it was, and strace runs that make one chosen system call fail."""

import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

DRIVER = None  #: path of quillmere-driver, set by run.py
TIMEOUT = 120  #: seconds any one child process may take before it counts as hung

#: The worked example: a checked message whose PDF attachment loses its body, LF breaks.
ONE_ATTACHMENT = (
    b"From - Mon Jan 01 00:00:00 2007\n"
    b"Date: Mon, 1 Jan 2007 10:00:00 +0100\n"
    b"Subject: Hi\n"
    b"Content-Type: multipart/mixed;\n"
    b' boundary="XYZ"\n'
    b"\n"
    b"This is a multi-part message in MIME format.\n"
    b"--XYZ\n"
    b"Content-Type: text/plain\n"
    b"\n"
    b"Hello\n"
    b"--XYZ\n"
    b"Content-Type: application/pdf;\n"
    b' name="a.pdf"\n'
    b"Content-Transfer-Encoding: base64\n"
    b"\n"
    b"AAAA\n"
    b"BBBB\n"
    b"\n"
    b"--XYZ--\n"
    b"\n"
)

#: The worked example after the removal: the attachment's body gone, every break CR LF.
ONE_ATTACHMENT_REMOVED = ONE_ATTACHMENT.replace(b"AAAA\nBBBB\n\n", b"").replace(b"\n", b"\r\n")

#: Names a rewrite may leave behind when killed: the temporary file and the old content's second name.
LEFTOVER = re.compile(r"^\.(?P<mailbox>.+)\.quillmere-[A-Za-z0-9]{6}(\.old)?$")


def multi_block_mailbox(messages=40, text_bytes=240 * 1024):
    """A mailbox of several MiB whose rewrite keeps most of it (large text parts, small
    attachments), so that the new content is written in more than one block."""
    chunks = []
    line = b"Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor.\n"
    for number in range(messages):
        values = {b"n": b"%d" % number, b"minute": b"%02d" % (number % 60)}
        chunks.append(
            b"From - Mon Jan 01 00:00:00 2007\n"
            b"Date: Mon, 1 Jan 2007 10:%(minute)s:00 +0100\n"
            b"Subject: Message %(n)s\n"
            b'Content-Type: multipart/mixed; boundary="B%(n)s"\n'
            b"\n"
            b"--B%(n)s\n"
            b"Content-Type: text/plain\n"
            b"\n" % values
        )
        chunks.append(line * (text_bytes // len(line)))
        chunks.append(
            b"--B%(n)s\n"
            b'Content-Type: application/octet-stream; name="data%(n)s.bin"\n'
            b"Content-Transfer-Encoding: base64\n"
            b"\n"
            b"QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=\n"
            b"--B%(n)s--\n"
            b"\n" % values
        )
    return b"".join(chunks)


def run_driver(path, *steps, prefix=(), **kwargs):
    """Runs the driver's steps on the path; prefix goes before it (strace, setpriv)."""
    command = [*prefix, DRIVER, "path=" + str(path), *steps]
    return subprocess.run(command, capture_output=True, timeout=TIMEOUT, stdin=subprocess.DEVNULL, **kwargs)


def remove_all(path, *steps, prefix=(), **kwargs):
    """List, check every message, Execute!: the removal as a user runs it."""
    return run_driver(path, "list", "check=all", "execute", *steps, prefix=prefix, **kwargs)


def error_box(text):
    """The driver's stderr for one failed command showing text, with the error box's full stop."""
    if text and text[-1] > ".":
        text += "."
    return (text + "\n").encode()


def cannot_create(path, reason):
    return error_box('Cannot create file "%s". %s' % (path, reason))


def cannot_open(path, reason):
    return error_box('Cannot open file "%s". %s' % (path, reason))


CLOCK_REALTIME_COARSE = 5  # Linux's number; Python's time module does not name it


def settle(path):
    """Waits until the file's change time lies behind the kernel's coarse clock. List reuses its
    line count for Execute! only for a file whose last change is older than the tick it opened
    it in, so a run started within the tick of the write would count once more and make other
    system calls than the next run: the tests that count calls need the same ones each time."""
    changed = os.stat(path).st_ctime_ns
    while time.clock_gettime_ns(CLOCK_REALTIME_COARSE) <= changed:
        time.sleep(0.002)


class Scratch:
    """A fresh directory holding one mailbox, removed with everything in it at the end."""

    def __init__(self, content=ONE_ATTACHMENT, name="Inbox", parent=None):
        self.dir = tempfile.mkdtemp(prefix="quillmere-faults-", dir=parent)
        self.content = content
        self.path = os.path.join(self.dir, name)
        with open(self.path, "wb") as out:
            out.write(content)
        settle(self.path)

    def read(self):
        with open(self.path, "rb") as mailbox:
            return mailbox.read()

    def names(self):
        return sorted(os.listdir(self.dir))

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


class FaultCase(unittest.TestCase):
    """Checks shared by every test of a rewrite that must leave the mailbox as it was."""

    def assertUntouched(self, scratch, others=()):
        self.assertEqual(scratch.read(), scratch.content, "the mailbox changed")
        self.assertEqual(scratch.names(), sorted([os.path.basename(scratch.path), *others]),
                         "something was left beside the mailbox")

    def assertFailedWith(self, result, stderr):
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr, stderr)

    def assertRefusedBeforeReading(self, mailbox, stderr, runner=None):
        """Execute! refuses the mailbox before it reads a byte of it: after a List the run reads the
        mailbox exactly as often as that List alone, and before any List the refusal comes before
        the List index error of the pass. runner is the command that starts the driver."""
        runner = runner or [DRIVER]
        listed, list_reads = mailbox_reads(mailbox, [*runner, "path=" + mailbox, "list"])
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertGreater(list_reads, 0, "no read of the mailbox was seen")
        result, reads = mailbox_reads(mailbox, [*runner, "path=" + mailbox, "list", "check=all", "execute"])
        self.assertFailedWith(result, stderr)
        self.assertEqual(reads, list_reads, "Execute! read the mailbox before it refused")
        unlisted = subprocess.run([*runner, "path=" + mailbox, "execute"], capture_output=True, timeout=TIMEOUT,
                                  stdin=subprocess.DEVNULL)
        self.assertFailedWith(unlisted, stderr)


class OtherUsers(FaultCase):
    """Runs the driver as other users by setpriv (root ignores permissions and may give files to
    anyone), from a copy that every user may run, wherever the build directory lies."""

    @classmethod
    def setUpClass(cls):
        require_root()
        require(shutil.which("setpriv"), "setpriv is missing")
        cls.home = Scratch(b"")
        os.chmod(cls.home.dir, 0o755)
        cls.driver = os.path.join(cls.home.dir, "quillmere-driver")
        shutil.copy(DRIVER, cls.driver)
        os.chmod(cls.driver, 0o755)
        why = refused(cls.as_user(65534, 65534) + [cls.driver, "status"])
        require(why is None, "cannot run the driver as another user: %s" % why)

    @classmethod
    def tearDownClass(cls):
        cls.home.close()

    @staticmethod
    def as_user(uid, gid, *groups):
        command = ["setpriv", "--reuid=%d" % uid, "--regid=%d" % gid]
        return command + (["--groups=" + ",".join(map(str, groups))] if groups else ["--clear-groups"])

    def scratch(self, directory_owner, directory_mode, mailbox_owner, mailbox_mode):
        """A mailbox in a folder of its own under the home, each with that owner and mode."""
        scratch = Scratch(parent=self.home.dir)
        self.addCleanup(scratch.close)
        os.chown(scratch.dir, *directory_owner)
        os.chmod(scratch.dir, directory_mode)  # after chown, which clears set-id bits
        os.chown(scratch.path, *mailbox_owner)
        os.chmod(scratch.path, mailbox_mode)
        return scratch

    def remove_all_as(self, scratch, uid, gid, *groups):
        return subprocess.run(self.as_user(uid, gid, *groups) + [self.driver, "path=" + scratch.path, "list",
                                                                 "check=all", "execute"],
                              capture_output=True, timeout=TIMEOUT, stdin=subprocess.DEVNULL)


SKIPPED = 77  #: ctest's exit status for a skipped test


def run_group(name, module):
    """Runs the test class of that name in the module; 0 when it passed, 1 when it failed or ran
    nothing, SKIPPED when it could not run here."""
    suite = unittest.defaultTestLoader.loadTestsFromName(name, module)
    result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    if result.skipped:
        return SKIPPED
    if result.testsRun == 0:
        print("no test ran")
        return 1
    return 0


def require(condition, reason):
    if not condition:
        raise unittest.SkipTest(reason)


def require_root():
    require(os.geteuid() == 0, "needs root")


def refused(command):
    """None when the command runs, else why not (for a skip message)."""
    try:
        result = subprocess.run(command, capture_output=True, timeout=TIMEOUT, stdin=subprocess.DEVNULL)
    except OSError as error:
        return str(error)
    if result.returncode != 0:
        return (result.stderr or result.stdout).decode(errors="replace").strip() or "exit %d" % result.returncode
    return None


def require_tool(*command):
    """Skips unless the command runs here (a tool that is missing, or a kernel feature that is refused)."""
    why = refused(list(command))
    require(why is None, "%s is refused here: %s" % (command[0], why))


def require_strace():
    require_tool("strace", "-o", os.devnull, "true")


CLONE_NEWNS = 0x00020000
MS_REC = 0x4000
MS_PRIVATE = 1 << 18


def private_mounts():
    """Moves this process into a mount namespace of its own, so that every mount it makes
    disappears with it, even when it is killed; skips where that is refused."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNS) != 0:
        raise unittest.SkipTest("cannot make a mount namespace: %s" % os.strerror(ctypes.get_errno()))
    if libc.mount(b"none", b"/", None, MS_REC | MS_PRIVATE, None) != 0:
        raise unittest.SkipTest("cannot make mounts private: %s" % os.strerror(ctypes.get_errno()))


def mount(*arguments):
    """Runs mount; skips with its message where mounting is refused."""
    why = refused(["mount", *arguments])
    require(why is None, "mounting is refused here (mount %s): %s" % (" ".join(arguments), why))


def umount(target):
    subprocess.run(["umount", "-l", target], capture_output=True, timeout=TIMEOUT)


# strace: the driver is one deterministic process, so a dry run tells which invocation of a
# system call is the one to fail, and an injected run then fails exactly that invocation.

#: strace options that make the file system refuse to exchange two names, as some do.
NO_EXCHANGE = ("-e", "inject=renameat2:error=EINVAL")

TRACED = re.compile(r"^(?P<name>[a-z0-9_]+)\(")


def traced_removal(path, *options):
    """Runs the removal under strace with the options; returns the driver's result, the calls
    it made as traced_calls gives them, and the lines of the calls that strace made fail."""
    fd, trace_file = tempfile.mkstemp(prefix="quillmere-trace-")
    os.close(fd)
    try:
        result = remove_all(path, prefix=["strace", "-o", trace_file, "-y", "-s", "64", *options])
        calls = traced_calls(trace_file)
    finally:
        os.unlink(trace_file)
    return result, calls, [line for _, _, line in calls if line.endswith("(INJECTED)")]


def mailbox_reads(mailbox, command):
    """Runs the command under strace; returns its result and how many reads it made of the
    mailbox's file, a read that found the end included."""
    fd, trace_file = tempfile.mkstemp(prefix="quillmere-trace-")
    os.close(fd)
    try:
        result = subprocess.run(["strace", "-o", trace_file, "-y", "-e", "trace=read", *command], capture_output=True,
                                timeout=TIMEOUT, stdin=subprocess.DEVNULL)
        on_mailbox = re.compile(r"^read\(\d+<%s>" % re.escape(os.path.realpath(mailbox)))
        reads = sum(1 for _, _, line in traced_calls(trace_file) if on_mailbox.match(line))
    finally:
        os.unlink(trace_file)
    return result, reads


def traced_calls(trace_file):
    """[(name, invocation number of that name from 1, line)] in the order they were made."""
    calls = []
    seen = {}
    with open(trace_file, errors="replace") as lines:
        for line in lines:
            match = TRACED.match(line)
            if match:
                name = match.group("name")
                seen[name] = seen.get(name, 0) + 1
                calls.append((name, seen[name], line.rstrip("\n")))
    return calls


def invocations(calls, name, pattern):
    """The invocation numbers of the calls of that name whose traced line matches pattern."""
    return [number for called, number, line in calls if called == name and re.search(pattern, line)]
