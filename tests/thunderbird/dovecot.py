# SPDX-License-Identifier: GPL-3.0-or-later
"""Debian's Dovecot as a private IMAP server on the loopback: a configuration of the test's own
in a temporary folder, a high port, one user of a passwd file whose INBOX is an mbox file the
test writes, plaintext login allowed. Started in the foreground as the test's child, not by
systemd, and stopped by its process id; its log is printed with the test's output."""

import grp
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from thunderbird import end_with_the_test, free_port, wait_or_kill

DOVECOT = "/usr/sbin/dovecot"
START_TIMEOUT = 30  #: seconds from the start until the server greets
STOP_TIMEOUT = 30  #: seconds from SIGTERM until the server has ended

CONFIGURATION = """\
base_dir = {dir}/run
state_dir = {dir}/state
log_path = {dir}/dovecot.log
protocols = imap
listen = 127.0.0.1
ssl = no
disable_plaintext_auth = no
auth_mechanisms = plain login
{users}
passdb {{
  driver = passwd-file
  args = scheme=PLAIN {dir}/passwd
}}
userdb {{
  driver = static
  args = uid={uid} gid={gid} home={dir}/home
}}
mail_location = mbox:~/mail:INBOX=~/mail/inbox
first_valid_uid = {uid}
# No chroot: a user's run cannot make one, and the server is the test's alone.
service anvil {{
  chroot =
}}
service imap-login {{
  chroot =
  inet_listener imap {{
    address = 127.0.0.1
    port = {port}
  }}
  inet_listener imaps {{
    port = 0
  }}
}}
"""

#: Run by a user, Dovecot's own processes run as that user; run by root, as Debian's users for
#: them, and the mail's as nobody (Dovecot serves no mail as root).
AS_USER = """\
default_internal_user = {user}
default_internal_group = {group}
default_login_user = {user}
"""


class Dovecot:
    """The server as a context manager: started on entry with the INBOX's bytes, stopped and
    removed on exit."""

    USER = "tester"
    PASSWORD = "quillmere-secret"

    def __init__(self, inbox):
        if not os.access(DOVECOT, os.X_OK):
            raise unittest.SkipTest("dovecot is not installed (scripts/bootstrap installs dovecot-imapd)")
        self.dir = tempfile.mkdtemp(prefix="quillmere-dovecot-")
        os.chmod(self.dir, 0o755)  # the mail's user reaches its home through it
        self.port = free_port()
        self.process = None
        mail = os.path.join(self.dir, "home", "mail")
        os.makedirs(mail)
        with open(os.path.join(mail, "inbox"), "wb") as out:
            out.write(inbox)
        with open(os.path.join(self.dir, "passwd"), "w") as out:
            out.write("%s:{PLAIN}%s\n" % (self.USER, self.PASSWORD))
        if os.geteuid() == 0:
            owner = pwd.getpwnam("nobody")
            uid, gid, users = owner.pw_uid, owner.pw_gid, ""
            for folder, _, files in os.walk(os.path.join(self.dir, "home")):
                for path in [folder, *(os.path.join(folder, name) for name in files)]:
                    os.chown(path, uid, gid)
        else:
            uid, gid = os.getuid(), os.getgid()
            users = AS_USER.format(user=pwd.getpwuid(uid).pw_name, group=grp.getgrgid(gid).gr_name)
        self.configuration = os.path.join(self.dir, "dovecot.conf")
        with open(self.configuration, "w") as out:
            out.write(CONFIGURATION.format(dir=self.dir, port=self.port, uid=uid, gid=gid, users=users))

    def __enter__(self):
        with open(os.path.join(self.dir, "stderr"), "wb") as errors:
            self.process = subprocess.Popen(
                [DOVECOT, "-F", "-c", self.configuration], stdin=subprocess.DEVNULL, stdout=errors, stderr=errors,
                start_new_session=True, preexec_fn=end_with_the_test)
        try:
            self._await_greeting()
        except BaseException:
            self.stop()
            shutil.rmtree(self.dir, ignore_errors=True)
            raise
        return self

    def _await_greeting(self):
        deadline = time.monotonic() + START_TIMEOUT
        while True:
            if self.process.poll() is not None:
                raise unittest.SkipTest("dovecot could not start (exit status %d): %s"
                                        % (self.process.returncode, self._output()))
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=START_TIMEOUT) as probe:
                    if probe.recv(200).startswith(b"* OK"):
                        return
            except OSError:
                pass
            if time.monotonic() > deadline:
                raise unittest.SkipTest("dovecot did not greet in %d s: %s" % (START_TIMEOUT, self._output()))
            time.sleep(0.1)

    def stop(self):
        """Ends the server and its processes; what Thunderbird downloaded is all it has after."""
        if self.process is None or self.process.poll() is not None:
            return
        os.killpg(self.process.pid, signal.SIGTERM)
        wait_or_kill(self.process, "dovecot", STOP_TIMEOUT)
        sys.stdout.write("--- dovecot (pid %d), exit status %s, its log:\n%s--- end of its log\n"
                         % (self.process.pid, self.process.returncode, self._output()))
        sys.stdout.flush()

    def __exit__(self, *_):
        self.stop()
        shutil.rmtree(self.dir, ignore_errors=True)

    def _output(self):
        text = ""
        for name in ("stderr", "dovecot.log"):
            path = os.path.join(self.dir, name)
            if os.path.exists(path):
                with open(path, "rb") as log:
                    text += log.read()[-4000:].decode(errors="replace")
        return text
