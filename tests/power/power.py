# SPDX-License-Identifier: GPL-3.0-or-later
"""Power loss at any point of a command: the driver runs on a mailbox inside powerfs, which
records every change; powercut then tells every disk that a power cut after any one of them may
leave, and each must hold the mailbox whole, old or new, with nothing beside it but a hidden
leftover of the rewrite's own name. Run as: power.py --driver=... --powerfs=... --powercut=...
--breaker=... [--prefixes=N] [--messages=N] GROUP; the exit status is 0 when the group passed,
1 when it failed, and 77 (ctest's skip) when it could not run here, with the reason printed."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "faults"))
import faultlib  # noqa: E402
from faultlib import LEFTOVER, Scratch, multi_block_mailbox, private_mounts, require_root  # noqa: E402

TOOLS = {}  #: driver, powerfs, powercut and breaker paths, from the command line
SIZE = {"messages": 6, "prefixes": 0}  #: the mailbox's size and powercut's bound, from the command line
MAILBOX = "Inbox"  #: the mailbox's name in the file system


def signature(content):
    """What powercut tells of a file: its size and CRC-32."""
    return len(content), zlib.crc32(content)


class Cut:
    """The disks a power cut after one change may leave: each a dict of file name to signature,
    with the choices that made it, and the directories on it."""

    def __init__(self, number, change):
        self.number = number
        self.change = change
        self.states = []  #: [(choices, {path: (size, crc)}, [directories])]


def read_cuts(text):
    cuts = []
    for line in text.splitlines():
        word, _, rest = line.partition(" ")
        if word == "cut":
            number, _, change = rest.partition(" ")
            cuts.append(Cut(int(number), change))
        elif word == "state":
            cuts[-1].states.append((rest, {}, []))
        elif word == "file":
            size, crc, path = rest.split(" ", 2)
            cuts[-1].states[-1][1][path] = (int(size), int(crc, 16))
        elif word == "dir":
            cuts[-1].states[-1][2].append(rest)
    return cuts


class PowerFs:
    """A mailbox in a backing folder, seen through powerfs at a mount point of its own."""

    def __init__(self, content, refuse_exchange=False):
        self.root = tempfile.mkdtemp(prefix="quillmere-power-")
        self.backing = os.path.join(self.root, "backing")
        self.mount = os.path.join(self.root, "mount")
        self.journal = os.path.join(self.root, "journal")
        os.mkdir(self.backing)
        os.mkdir(self.mount)
        with open(os.path.join(self.backing, MAILBOX), "wb") as out:
            out.write(content)
        command = [TOOLS["powerfs"], *(["--no-exchange"] if refuse_exchange else []),
                   self.backing, self.mount, self.journal]
        self.daemon = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE)
        deadline = time.monotonic() + 10
        while not os.path.ismount(self.mount):
            if self.daemon.poll() is not None:
                why = self.daemon.stderr.read().decode(errors="replace").strip()
                self.close()
                if "not permitted" in why or "Permission denied" in why:
                    raise unittest.SkipTest("mounting powerfs is refused here: " + why)
                raise AssertionError("powerfs did not mount: " + why)
            if time.monotonic() > deadline:
                self.close()
                raise AssertionError("powerfs did not mount within 10 s")
            time.sleep(0.02)

    @property
    def mailbox(self):
        return os.path.join(self.mount, MAILBOX)

    def cuts(self):
        """Unmounts, then the disks a cut after each change may leave."""
        self.unmount()
        result = subprocess.run([TOOLS["powercut"], self.journal, str(SIZE["prefixes"])],
                                capture_output=True, timeout=faultlib.TIMEOUT)
        if result.returncode != 0:
            raise AssertionError("powercut failed: " + result.stderr.decode(errors="replace"))
        return read_cuts(result.stdout.decode(errors="surrogateescape"))

    def unmount(self):
        if self.daemon.poll() is None:
            subprocess.run(["umount", self.mount], capture_output=True, timeout=faultlib.TIMEOUT)
            try:
                self.daemon.wait(timeout=faultlib.TIMEOUT)
            except subprocess.TimeoutExpired:
                self.daemon.kill()
                self.daemon.wait()
        self.daemon.stdout.close()
        self.daemon.stderr.close()

    def close(self):
        if self.daemon.poll() is None or not self.daemon.stdout.closed:
            self.unmount()
        shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


def losses(cuts, old, new, succeeded):
    """Every way in which a disk after a cut breaks the rules, as (kind, message). The last cut
    follows the command's last change; when the command reported success, that disk must hold
    the new content and nothing else."""
    allowed = {signature(old): "old", signature(new): "new"}
    found = []
    for cut in cuts:
        after_success = succeeded and cut is cuts[-1]
        for choices, files, directories in cut.states:
            where = "cut %d (after %s; %s)" % (cut.number, cut.change, choices)
            content = allowed.get(files.get(MAILBOX))
            if MAILBOX not in files:
                found.append(("mailbox gone", where))
            elif content is None:
                found.append(("mailbox neither old nor new", where))
            elif after_success and content != "new":
                found.append(("old mailbox after success", where))
            for name in [*directories, *(path for path in files if path != MAILBOX)]:
                match = LEFTOVER.match(name)
                if not (match and match.group("mailbox") == MAILBOX):
                    found.append(("not a leftover of ours: " + name, where))
                elif after_success:
                    found.append(("leftover after success: " + name, where))
    return found


def outcomes(cuts, old, new):
    """Which kinds of disk the cuts produced: the old mailbox, the new one, and one with a leftover."""
    seen = set()
    for cut in cuts:
        for _, files, _ in cut.states:
            seen.add({signature(old): "old", signature(new): "new"}.get(files.get(MAILBOX), "other"))
            if len(files) > 1:
                seen.add("left a file")
    return seen


def power_cut_run(content, steps, refuse_exchange=False, break_with=None):
    """Runs the driver's steps on the mailbox inside powerfs; returns its result and the cuts."""
    environment = dict(os.environ)
    if break_with:
        environment.update(LD_PRELOAD=TOOLS["breaker"], QUILLMERE_BREAK=break_with)
    with PowerFs(content, refuse_exchange) as fs:
        result = faultlib.run_driver(fs.mailbox, *steps, env=environment)
        return result, fs.cuts()


def reference_result(content, steps):
    """The mailbox after the steps on an ordinary file system."""
    with Scratch(content) as scratch:
        result = faultlib.run_driver(scratch.path, *steps)
        assert result.returncode == 0, result.stderr
        return scratch.read()


class PowerCutCase(unittest.TestCase):
    """Starts each group in a mount namespace of its own, so that a mount left by a failure goes
    with it; skips where FUSE cannot be had."""

    @classmethod
    def setUpClass(cls):
        require_root()
        try:
            os.close(os.open("/dev/fuse", os.O_RDWR))
        except OSError as error:
            raise unittest.SkipTest("no FUSE here: /dev/fuse: " + error.strerror)
        private_mounts()
        cls.old = multi_block_mailbox(messages=SIZE["messages"])

    def check_command(self, steps, refuse_exchange=False):
        new = reference_result(self.old, steps)
        result, cuts = power_cut_run(self.old, steps, refuse_exchange)
        self.assertEqual(result.returncode, 0, result.stderr)
        found = losses(cuts, self.old, new, succeeded=True)
        self.assertEqual(found[:5], [], "%d disks break the rules" % len(found))
        print("%s: %d cuts, %d disks checked" % (" ".join(steps), len(cuts), sum(len(cut.states) for cut in cuts)))
        return new, cuts


class Scan(PowerCutCase):
    def test_a_scan_changes_nothing_at_any_cut(self):
        _, cuts = self.check_command(["list"])
        self.assertEqual([cut.number for cut in cuts], [0], "the scan changed something")


class Removal:
    """A removal at every cut, with names exchanged and with a second name and a rename."""

    CHECKS = None

    def check_removal(self, refuse_exchange):
        new, cuts = self.check_command(["list", "check=" + self.CHECKS, "execute"], refuse_exchange)
        self.assertNotEqual(new, self.old)
        # The cuts must have fallen before, inside and after the replacement.
        self.assertEqual(outcomes(cuts, self.old, new), {"old", "new", "left a file"})

    def test_with_exchanged_names(self):
        self.check_removal(refuse_exchange=False)

    def test_with_a_second_name_and_a_rename(self):
        self.check_removal(refuse_exchange=True)


class RemovalAllChecked(Removal, PowerCutCase):
    CHECKS = "all"


class RemovalNoneChecked(Removal, PowerCutCase):
    CHECKS = "none"


class BrokenRewrites(PowerCutCase):
    """Builds broken on purpose, through a preloaded library: each loses mail at some cut, and
    the test must find it; every one of them passes the fault and kill tests."""

    STEPS = ["list", "check=all", "execute"]

    def test_each_fault_is_found(self):
        new = reference_result(self.old, self.STEPS)
        faults = [
            # (the fault, what the test must find)
            ("no-file-sync", "mailbox neither old nor new"),
            ("no-directory-sync", "old mailbox after success"),
            ("in-place", "mailbox neither old nor new"),
            ("no-sync-after-unlink", "leftover after success: "),
            ("sync-after-exchange", "mailbox neither old nor new"),
        ]
        for fault, expected in faults:
            with self.subTest(fault):
                result, cuts = power_cut_run(self.old, self.STEPS, break_with=fault)
                self.assertEqual(result.returncode, 0, result.stderr)
                kinds = {kind for kind, _ in losses(cuts, self.old, new, succeeded=True)}
                self.assertTrue(any(kind.startswith(expected) for kind in kinds),
                                "%s: not found; found %s" % (fault, sorted(kinds)))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for tool in ("driver", "powerfs", "powercut", "breaker"):
        parser.add_argument("--" + tool, required=True)
    parser.add_argument("--messages", type=int, default=SIZE["messages"],
                        help="messages of 240 KiB text and a small attachment each")
    parser.add_argument("--prefixes", type=int, default=SIZE["prefixes"],
                        help="how many prefixes of a file's unsynced writes a cut tries (0: all)")
    parser.add_argument("group")
    arguments = parser.parse_args()
    TOOLS.update({tool: os.path.abspath(getattr(arguments, tool))
                  for tool in ("driver", "powerfs", "powercut", "breaker")})
    faultlib.DRIVER = TOOLS["driver"]
    SIZE.update(messages=arguments.messages, prefixes=arguments.prefixes)
    return faultlib.run_group(arguments.group, sys.modules[__name__])


if __name__ == "__main__":
    sys.exit(main())
