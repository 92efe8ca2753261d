# SPDX-License-Identifier: GPL-3.0-or-later
"""Debian's Thunderbird on a profile of the test's own: started headless with Marionette, asked
from chrome code what it shows, stopped by its process id. Each start's log is printed with the
test's output."""

import ctypes
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from marionette import Marionette

START_TIMEOUT = 90  #: seconds from the start until Marionette answers
STOP_TIMEOUT = 60  #: seconds from the quit until the process has ended
CHROME = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "chrome.js")).read()
NO_FCNTL_LOCKS = None  #: the library that takes the fcntl locks away from the profile (run.py sets it)

#: The profile's preferences: no first-run dialogs, nothing fetched, Local Folders in the
#: profile's own "Mail/Local Folders" so that mailbox files put there are its folders.
PREFERENCES = {
    "mail.shell.checkDefaultClient": False,
    "mail.provider.enabled": False,
    "mail.startup.enabledMailCheckOnce": True,
    "mailnews.start_page.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.enabled": False,
    "app.update.disabledForTesting": True,
    "mail.accountmanager.accounts": "account1",
    "mail.accountmanager.localfoldersserver": "server1",
    "mail.account.account1.server": "server1",
    "mail.server.server1.type": "none",
    "mail.server.server1.hostname": "Local Folders",
    "mail.server.server1.name": "Local Folders",
    "mail.server.server1.userName": "nobody",
}


PR_SET_PDEATHSIG = 1


def end_with_the_test():
    """In the child before it starts Thunderbird: killed when the test process dies (a ctest
    timeout), so that no Thunderbird is left running."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def wait_or_kill(process, name, timeout):
    """Waits for the child, which was asked to end, for up to timeout seconds; then kills its
    process group."""
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        print("%s (pid %d) did not end; killed" % (name, process.pid))
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Profile:
    """A temporary Thunderbird profile whose Local Folders are files the test puts there."""

    def __init__(self, folders=None):
        """folders: Local Folders outside the profile, set in its prefs.js as Thunderbird's
        account settings set it; by default the profile's own "Mail/Local Folders"."""
        require_thunderbird()
        self.dir = tempfile.mkdtemp(prefix="quillmere-thunderbird-")
        self.folders_in_prefs = folders is not None
        self.folders = folders or os.path.join(self.dir, "Mail", "Local Folders")
        os.makedirs(self.folders, exist_ok=True)
        self.log = os.path.join(self.dir, "thunderbird.log")
        self.starts = 0
        self.preferences = {}  #: the test's own, besides PREFERENCES

    def path(self, folder):
        return os.path.join(self.folders, folder)

    def add(self, folder, content):
        with open(self.path(folder), "wb") as mailbox:
            mailbox.write(content)

    def read(self, folder):
        with open(self.path(folder), "rb") as mailbox:
            return mailbox.read()

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def write_preferences(self, port):
        preferences = dict(PREFERENCES, **self.preferences, **{"marionette.port": port})
        directory = {"mail.server.server1.directory": self.folders}
        if self.folders_in_prefs:
            write_prefs(os.path.join(self.dir, "prefs.js"), directory, "a")
        else:
            preferences.update(directory)
        write_prefs(os.path.join(self.dir, "user.js"), preferences, "w")


def write_prefs(path, preferences, mode):
    with open(path, mode) as out:
        for name, value in preferences.items():
            out.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))


def require_thunderbird():
    if shutil.which("thunderbird") is None:
        raise unittest.SkipTest("thunderbird is not installed (scripts/bootstrap installs Debian's package)")


class Thunderbird:
    """One run of Thunderbird on the profile, as a context manager: started on entry, asked to
    quit on exit and waited for; killed by its process id if it does not end."""

    def __init__(self, profile, fcntl_locks=True):
        """fcntl_locks=False: the profile as on a file system without fcntl locks, where
        Thunderbird marks it with its "lock" link alone."""
        self.profile = profile
        self.process = None
        self.client = None
        self.preload = {} if fcntl_locks else {"LD_PRELOAD": NO_FCNTL_LOCKS}

    def __enter__(self):
        port = free_port()
        self.profile.write_preferences(port)
        self.profile.starts += 1
        self.log_start = os.path.getsize(self.profile.log) if os.path.exists(self.profile.log) else 0
        with open(self.profile.log, "ab") as log:
            self.process = subprocess.Popen(
                ["thunderbird", "--headless", "--marionette", "-remote-allow-system-access", "--no-remote",
                 "-profile", self.profile.dir],
                stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                start_new_session=True, preexec_fn=end_with_the_test,
                env=dict(os.environ, MOZ_CRASHREPORTER_DISABLE="1", HOME=self.profile.dir, **self.preload))
        try:
            self.client = self._connect(port)
            self.client.start_chrome_session()
        except BaseException:
            self._end(kill=True)
            raise
        return self

    def _connect(self, port):
        deadline = time.monotonic() + START_TIMEOUT
        while True:
            if self.process.poll() is not None:
                raise unittest.SkipTest("thunderbird could not start (exit status %d): %s"
                                        % (self.process.returncode, self._log_tail()))
            try:
                return Marionette(port, START_TIMEOUT)
            except OSError:
                if time.monotonic() > deadline:
                    raise unittest.SkipTest("thunderbird's Marionette did not answer in %d s: %s"
                                            % (START_TIMEOUT, self._log_tail()))
                time.sleep(0.1)

    def call(self, function, *args):
        """Calls a function of chrome.js in Thunderbird with JSON arguments; returns its result."""
        script = CHROME + """
const done = arguments[arguments.length - 1];
(async () => ({ value: await %s(...arguments[0]) }))().then(done, e => done({ error: String(e) + "\\n" + e.stack }));
""" % function
        answer = self.client.run(script, [list(args)])
        if "error" in answer:
            raise AssertionError("thunderbird: %s(%s): %s" % (function, args, answer["error"]))
        return answer.get("value")

    def __exit__(self, *_):
        try:
            self.client.run("arguments[0](null); " + CHROME + "quit();")
        except Exception as error:  # it may close the connection while it quits
            print("quit: %s" % error)
        finally:
            self._end()

    def kill(self):
        """Ends Thunderbird at once, as a crash does: what it has left in the profile stays."""
        self._end(kill=True)

    def _end(self, kill=False):
        """Waits for the process to end; kill ends it at once (a start that failed)."""
        if self.client is not None:
            self.client.close()
            self.client = None
        if kill and self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
        wait_or_kill(self.process, "thunderbird", STOP_TIMEOUT)
        self._print_log()

    def _log_tail(self):
        with open(self.profile.log, "rb") as log:
            return log.read()[-2000:].decode(errors="replace")

    def _print_log(self):
        with open(self.profile.log, "rb") as log:
            log.seek(self.log_start)
            text = log.read().decode(errors="replace")
        sys.stdout.write("--- thunderbird start %d (pid %d), exit status %s, its log:\n%s--- end of its log\n"
                         % (self.profile.starts, self.process.pid, self.process.returncode, text))
        sys.stdout.flush()
