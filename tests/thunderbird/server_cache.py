# SPDX-License-Identifier: GPL-3.0-or-later
"""Thunderbird's offline copy of an IMAP folder served by a private Dovecot: once Thunderbird has
downloaded INBOX for offline use and quit, List and Execute! refuse the copy with the cache text
and leave it byte for byte as it was, whether a profiles.ini lists the profile or not; started
again offline, with the server gone, Thunderbird reads every message from the copy. A Local
Folders mailbox of the same profile is rewritten as before."""

import os
import re
import shutil
import tempfile

import mailboxes
from dovecot import Dovecot
from faultlib import LEFTOVER, cannot_open, remove_all, run_driver
from thunderbird import Profile, Thunderbird
from views import PATTERNS, ShownCase, file_messages

SERVER = "127.0.0.1"
DOWNLOAD_SECONDS = 120  #: how long Thunderbird may take to hold every message offline
OFFLINE = 0x80  #: nsMsgMessageFlags.Offline: the message's bytes are in the offline copy
NEW = 0x10000  #: nsMsgMessageFlags.New: arrived in this session, which a restart clears

CACHE_TEXT = ("This is Thunderbird's offline copy of the IMAP folder INBOX on %s. The attachments stay on the "
              "server, and Thunderbird would download the messages again. Remove attachments in Thunderbird, or "
              "shrink the copy under Synchronization & Storage" % SERVER)


def imap_account(port):
    """An IMAP account beside Local Folders, as the account wizard makes one, that keeps its
    folders for offline use and fetches nothing by itself."""
    return {
        "mail.accountmanager.accounts": "account1,account2",
        "mail.account.account2.server": "server2",
        "mail.account.account2.identities": "id1",
        "mail.identity.id1.useremail": "tester@example.org",
        "mail.identity.id1.fullName": "Tester",
        "mail.server.server2.type": "imap",
        "mail.server.server2.hostname": SERVER,
        "mail.server.server2.port": port,
        "mail.server.server2.userName": Dovecot.USER,
        "mail.server.server2.name": "Dovecot",
        "mail.server.server2.socketType": 0,  # plain
        "mail.server.server2.authMethod": 3,  # a password, sent as it is
        "mail.server.server2.offline_download": True,
        "mail.server.server2.login_at_startup": False,
        "mail.server.server2.check_new_mail": False,
    }


def served_mailbox():
    """tests/faults' messages with attachments, as a server holds them: without the status
    lines that only Thunderbird's own files carry."""
    return re.sub(rb"^X-Mozilla-Status2?: .*\n", b"", mailboxes.python_written(), flags=re.M)


class ServerCache(ShownCase):
    def test_the_offline_copy_is_refused_and_thunderbird_still_reads_it(self):
        served = served_mailbox()
        count = len(file_messages(served))
        profile = Profile()
        self.addCleanup(profile.close)
        local = mailboxes.python_written()
        profile.add("Archive", local)
        with Dovecot(served) as dovecot:
            profile.preferences.update(imap_account(dovecot.port))
            with Thunderbird(profile) as thunderbird:
                downloaded = thunderbird.call("downloadForOffline", Dovecot.PASSWORD, count, DOWNLOAD_SECONDS)
                archive_before = thunderbird.call("readFolders", ["Archive"])["Archive"]
        copy = os.path.join(profile.dir, "ImapMail", SERVER, "INBOX")
        self.assertEqual(downloaded["path"], copy)
        with open(copy, "rb") as cache:
            data = cache.read()
        self.assertEqual(len(file_messages(data)), count, "the offline copy must hold every message")
        self.assertIn(b'name="', data, "the copy must hold attachments to remove")
        self.assertReadsTheFile(downloaded, data, "INBOX")

        for listed in (True, False):
            with self.subTest(profile="listed in profiles.ini" if listed else "listed nowhere"):
                result = run_driver(copy, "list", "items", "check=all", "execute", env=self.home(profile, listed))
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr, cannot_open(copy, CACHE_TEXT) * 2)
                self.assertEqual(result.stdout, b"", "nothing may be listed")
                with open(copy, "rb") as cache:
                    self.assertEqual(cache.read(), data, "the offline copy changed")
                self.assertEqual([n for n in os.listdir(os.path.dirname(copy)) if LEFTOVER.match(n)], [],
                                 "something was left beside the copy")
        result = remove_all(profile.path("Archive"), env=self.home(profile, True))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotEqual(profile.read("Archive"), local)

        # The server is gone: what Thunderbird reads now comes from the copy alone.
        with Thunderbird(profile) as thunderbird:
            offline = thunderbird.call("readOffline")
            archive_after = thunderbird.call("readFolders", ["Archive"])["Archive"]
        self.assertReadsTheFile(offline, data, "INBOX offline")
        for number, message in enumerate(offline["messages"]):
            self.assertTrue(message["flags"] & OFFLINE, "INBOX offline, message %d: not held offline" % number)
        for message in downloaded["messages"]:
            message["flags"] &= ~NEW
        self.assertSameMessages(downloaded, offline, PATTERNS["none"], "INBOX offline")
        emptied = self.assertSameMessages(archive_before, archive_after, PATTERNS["all"], "Archive")
        self.assertGreater(emptied, 0, "Archive: no attachment was emptied")

    def home(self, profile, listed):
        """The driver's environment: a home whose ~/.thunderbird/profiles.ini lists the profile,
        as the user's does, or one without Thunderbird."""
        home = tempfile.mkdtemp(prefix="quillmere-home-")
        self.addCleanup(shutil.rmtree, home, True)
        if listed:
            os.makedirs(os.path.join(home, ".thunderbird"))
            with open(os.path.join(home, ".thunderbird", "profiles.ini"), "w") as ini:
                ini.write("[Profile0]\nName=default\nIsRelative=0\nPath=%s\nDefault=1\n" % profile.dir)
        return dict(os.environ, HOME=home)
