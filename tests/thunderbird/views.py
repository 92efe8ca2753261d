# SPDX-License-Identifier: GPL-3.0-or-later
"""What Thunderbird shows of a folder, set against the mailbox file and against what it showed
before a removal."""

import re
import unittest

from faultlib import run_driver

#: Check patterns: which messages of a mailbox the removal has checked.
PATTERNS = {
    "all": lambda index: True,
    "none": lambda index: False,
    "alternate": lambda index: index % 2 == 0,
}

SEPARATOR = re.compile(rb"^From ", re.M)
QUOTED_FROM = re.compile(rb"^>(>*From )", re.M)
LINE = re.compile(rb"\r\n|\r|\n")


def as_bytes(text):
    """A byte string that came from Thunderbird as code points 0 to 255."""
    return text.encode("latin-1")


def breaks_as_lf(data):
    """The bytes with every line break LF: the removal makes them CR LF."""
    return LINE.sub(b"\n", data)


def file_messages(data):
    """The bytes of each message of an mbox file as a reader of mboxrd takes them: after its
    "From " line, without the empty line before the next one, one ">" less before "From "."""
    starts = [match.start() for match in SEPARATOR.finditer(data)]
    messages = []
    for start, end in zip(starts, starts[1:] + [len(data)]):
        separator_end = data.find(b"\n", start, end)
        body = data[separator_end + 1:end] if separator_end >= 0 else b""
        for ending in (b"\r\n", b"\n"):
            if body.endswith(ending):
                if body == ending or body[:-len(ending)].endswith(b"\n"):
                    body = body[:-len(ending)]
                break
        messages.append(QUOTED_FROM.sub(rb"\1", body))
    return messages


def items_per_message(data):
    """For each message of the file, how many list items the scan makes of it (its lines that
    begin with "date:" in any letter case); the patterns choose messages by their one item."""
    counts = []
    for line in LINE.split(data):
        if line.startswith(b"From "):
            counts.append(0)
        elif line[:5].lower() == b"date:" and counts:
            counts[-1] += 1
    return counts


def remove(case, path, data, pattern):
    """List and Execute! through the driver with the pattern's messages checked."""
    counts = items_per_message(data)
    case.assertEqual(set(counts), {1}, "%s: every message must make exactly one list item" % path)
    chosen = pattern if pattern in ("all", "none") else ",".join(
        str(index) for index in range(len(counts)) if PATTERNS[pattern](index))
    result = run_driver(path, "list", "status", "check=" + chosen, "execute")
    case.assertEqual(result.returncode, 0, result.stderr)
    case.assertIn(b"ilosc=%d " % len(counts), result.stdout)


def header_lines(part, status=True):
    """A part's header with LF breaks, without its X-Mozilla- status lines unless status;
    Thunderbird's parser keeps the break after the header's last line when the body is empty,
    and drops it otherwise."""
    lines = breaks_as_lf(as_bytes(part["header"])).rstrip(b"\n").split(b"\n")
    return [line for line in lines if status or not line.lower().startswith(b"x-mozilla-")]


def names_a_file(part):
    return b"name=" in as_bytes(part["header"]).lower()


def dropped_parts(message):
    """The numbers of the parts whose bodies a removal of the message drops: the parts of its
    own multipart body whose header names a file, with everything inside them."""
    dropped = set()
    for part in message["parts"]:
        number = part["number"]
        if number.split(".")[0] in dropped or (number.isdigit() and names_a_file(part)):
            dropped.add(number)
    return dropped


class ShownCase(unittest.TestCase):
    def assertReadable(self, message, where):
        self.assertIsNotNone(message["bytes"], "%s: Thunderbird cannot read it: %s" % (where, message.get("error")))

    def assertReadsTheFile(self, shown, data, name):
        """Thunderbird shows every message of the file, and the bytes it reads are the file's."""
        messages = file_messages(data)
        self.assertEqual(len(shown["messages"]), len(messages), "%s: number of messages" % name)
        for number, (message, expected) in enumerate(zip(shown["messages"], messages)):
            self.assertReadable(message, "%s, message %d" % (name, number))
            self.assertEqual(as_bytes(message["bytes"]), expected, "%s: bytes of message %d" % (name, number))

    def assertSameMessages(self, before, after, checked, name, status=True):
        """After a removal, Thunderbird shows the messages it showed before: ids, subjects,
        flags, the headers of every part, the bodies of the parts that name no file; the
        bodies of the checked messages' attachments are empty. Returns how many were emptied.
        Without status, the X-Mozilla- lines that Thunderbird's compaction rewrites are not
        compared (the flags they hold are)."""
        self.assertEqual(len(after["messages"]), len(before["messages"]), "%s: number of messages" % name)
        emptied = 0
        for index, (was, now) in enumerate(zip(before["messages"], after["messages"])):
            where = "%s, message %d" % (name, index)
            self.assertReadable(now, where)
            self.assertEqual(now["subject"], was["subject"], where)
            if not was["id"].startswith("md5:"):
                self.assertEqual(now["id"], was["id"], where)
            self.assertEqual(now["flags"], was["flags"], "%s: flags" % where)
            self.assertEqual([p["number"] for p in now["parts"]], [p["number"] for p in was["parts"]], where)
            dropped = dropped_parts(was) if checked(index) else set()
            for old, new in zip(was["parts"], now["parts"]):
                part = "%s, part %r" % (where, old["number"])
                self.assertEqual(header_lines(new, status), header_lines(old, status), part)
                if old["number"] in dropped:
                    self.assertEqual(breaks_as_lf(as_bytes(new["body"])).strip(b"\n"), b"", "%s kept its body" % part)
                    emptied += bool(old["body"].strip())
                else:
                    self.assertEqual(breaks_as_lf(as_bytes(new["body"])), breaks_as_lf(as_bytes(old["body"])), part)
        return emptied
