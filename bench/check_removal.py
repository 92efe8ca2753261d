#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks a scan and a removal of a generated mailbox without the core's code.

usage: check_removal.py --checked=all|none ORIGINAL ITEMS OUTPUT

ORIGINAL is the mailbox before the removal, ITEMS what `quillmere-driver ... list items`
printed for it, OUTPUT the mailbox after `check=all|none execute`. The rules are written out
again here from their description: the scan opens a message at a line beginning with "date:"
and takes the first subject and boundary after it; the removal drops, in a checked message,
the body lines of a part whose header holds "name=". On top of that, every dropped line must
be what the generator writes into attachment bodies: base64 or empty. Exit status 1 on any
difference, with the first one named.
"""
import re
import sys

END_MARKER = b"Date: But a very stupid one ##$$"
ATTACHMENT_BODY_LINE = re.compile(rb"[A-Za-z0-9+/]*={0,2}")


def fail(text):
    sys.exit("check_removal: " + text)


def input_lines(path):
    """The lines without breaks; the generator writes LF or CR LF and never a lone CR."""
    with open(path, "rb", buffering=1 << 20) as f:
        for raw in f:
            line = raw[:-1] if raw.endswith(b"\n") else raw
            if line.endswith(b"\r"):
                line = line[:-1]
            if b"\r" in line:
                fail(f"{path}: a lone CR, which this checker does not split")
            yield line


def output_lines(path):
    """The lines of a rewritten mailbox, each of which must end in CR LF."""
    with open(path, "rb", buffering=1 << 20) as f:
        for number, raw in enumerate(f, 1):
            if not raw.endswith(b"\r\n") or b"\r" in raw[:-2]:
                fail(f"{path}: line {number} does not end in one CR LF")
            yield raw[:-2]


def scan(path):
    """[date line, subject, boundary] of each message, as the scan records them."""
    table = []
    for line in input_lines(path):
        if line[:5].lower() == b"date:":
            table.append([line, b"", b""])
        if not table:
            continue
        entry = table[-1]
        if not entry[2]:
            at = line.lower().find(b'boundary="')
            if at >= 0:
                entry[2] = line[at + 10 : -1]  # up to the last byte, taken as the closing quote
        if not entry[1]:
            at = line.lower().find(b"subject:")
            if at >= 0:
                entry[1] = line[at + 9 :]  # after the one byte that follows the colon
    if len(table) > 10000:
        fail(f"{len(table)} messages, more than the scan lists")
    return table


def kept_and_dropped(path, table, checked):
    """Each line of the mailbox with whether the removal drops it."""
    starts = [entry[0] for entry in table] + [END_MARKER]
    current = -1
    header = attachment = body = False
    opening = closing = None
    previous_empty = False
    for line in input_lines(path):
        if current + 1 < len(starts) and line == starts[current + 1]:
            current += 1
            if current == len(table):
                fail("a line equals the end marker: the removal stops with an index error")
            header = attachment = body = False
            boundary = table[current][2]
            opening, closing = (b"--" + boundary, b"--" + boundary + b"--") if boundary else (None, None)
        if opening is not None:
            if line == closing:
                header = attachment = body = False
            if header and b"name=" in line.lower():
                header, attachment = False, True
            if line == opening:
                header, attachment, body = True, False, False
        if previous_empty and line.startswith(b"From "):
            header = attachment = body = False  # an unclosed attachment ends at the next message
        yield line, checked and attachment and body
        if not line:
            header, body = False, True
        previous_empty = not line


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in ("--checked=all", "--checked=none"):
        sys.exit(__doc__)
    checked = sys.argv[1] == "--checked=all"
    original, items, output = sys.argv[2:]

    table = scan(original)
    with open(items, "rb") as f:
        listed = f.read().split(b"\n")
    if listed.pop() != b"":
        fail("the items do not end in LF")
    if len(listed) != len(table):
        fail(f"{len(listed)} items listed, {len(table)} expected")
    for index, (item, entry) in enumerate(zip(listed, table)):
        if item != b" ".join(entry):
            fail(f"item {index} is {item[:80]!r}, expected {b' '.join(entry)[:80]!r}")

    kept = dropped = 0
    written = output_lines(output)
    for number, (line, drop) in enumerate(kept_and_dropped(original, table, checked), 1):
        if drop:
            if not ATTACHMENT_BODY_LINE.fullmatch(line):
                fail(f"input line {number} would be dropped but is no attachment body line: {line[:80]!r}")
            dropped += 1
            continue
        if next(written, None) != line:
            fail(f"input line {number} is not the next line of the output: {line[:80]!r}")
        kept += 1
    if next(written, None) is not None:
        fail("the output has lines after the last kept line")
    if checked and dropped == 0:
        fail("every message was checked but nothing was dropped: the mailbox has no attachments to test")
    if not checked and dropped:
        fail("no message was checked but lines were dropped")
    print(f"check_removal: ok: {len(table)} messages, {kept + dropped} lines, {kept} kept, {dropped} dropped")


if __name__ == "__main__":
    main()
