# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a small realistic mailbox: Thunderbird-like messages (mbox separators, Mozilla status
headers, Date before the MIME headers, the file name in the Content-Type as well, RFC 2047 for
names beyond ASCII), plain and HTML text, and attachments in base64 and quoted-printable,
written by Python's own mailbox module. Usage: make_mailbox.py FILE [SEED]"""

import datetime
import email.charset
import email.header
import email.utils
import mailbox
import random
import sys
from email.mime.application import MIMEApplication
from email.mime.image import MIMEImage
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText

ATTACHMENTS = [
    ("application", "pdf", "report.pdf", 30000),
    ("image", "png", "photo.png", 12000),
    ("application", "zip", "archive.zip", 50000),
    ("text", "csv", "figures.csv", 4000),
    ("application", "vnd.oasis.opendocument.text", "Letter to Zoë.odt", 9000),
]

QUOTED_PRINTABLE = email.charset.Charset("utf-8")
QUOTED_PRINTABLE.body_encoding = email.charset.QP


def attachment(maintype, subtype, filename, size, rng):
    if maintype == "text":
        part = MIMEText("".join("%d;%d;%d\n" % (row, row * 2, row * 3) for row in range(size // 10)), subtype,
                        QUOTED_PRINTABLE)
    elif maintype == "image":
        part = MIMEImage(rng.randbytes(size), subtype)
    else:
        part = MIMEApplication(rng.randbytes(size), subtype)
    shown = filename if filename.isascii() else email.header.Header(filename, "utf-8").encode()
    part.set_param("name", shown)
    part.add_header("Content-Disposition", "attachment", filename=shown)
    return part


def message(number, rng):
    """Message number: text (every other one with an HTML alternative) and up to three attachments."""
    lines = "\n".join("Line %d of message %d." % (line, number) for line in range(rng.randrange(3, 12)))
    # A body line that begins with "From " is escaped by the mbox writer, as in real mailboxes.
    text = MIMEText(lines + "\nFrom here on, see the attachments.\n", "plain", QUOTED_PRINTABLE)
    if number % 2:
        body = MIMEMultipart("alternative")
        body.attach(text)
        body.attach(MIMEText("<html><body><p>%s</p></body></html>\n" % lines.replace("\n", "<br>"), "html"))
    else:
        body = text
    chosen = rng.sample(ATTACHMENTS, number % 4)
    if chosen:
        msg = MIMEMultipart("mixed")
        msg.preamble = "This is a multi-part message in MIME format."
        msg.attach(body)
        for maintype, subtype, filename, size in chosen:
            msg.attach(attachment(maintype, subtype, filename, size, rng))
    else:
        msg = body
    mime = [(name, msg[name]) for name in ("MIME-Version", "Content-Type", "Content-Transfer-Encoding") if name in msg]
    for name, _ in mime:
        del msg[name]
    when = datetime.datetime(2007, 1 + number % 12, 1 + number % 28, 10, number % 60,
                             tzinfo=datetime.timezone(datetime.timedelta(hours=1)))
    msg["X-Mozilla-Status"] = "0001"
    msg["X-Mozilla-Status2"] = "00000000"
    msg["Message-ID"] = "<%d.%d@example.org>" % (number, rng.randrange(10**9))
    msg["Date"] = email.utils.format_datetime(when)
    msg["From"] = "Sender %d <sender%d@example.org>" % (number, number)
    msg["To"] = "Reader <reader@example.org>"
    msg["Subject"] = "Message %d about %s" % (number, rng.choice(["figures", "the trip", "photos", "plans"]))
    for name, value in mime:
        msg[name] = value
    return msg


def write_mailbox(path, seed=7, messages=8):
    rng = random.Random(seed)
    box = mailbox.mbox(path, create=True)
    try:
        for number in range(messages):
            box.add(mailbox.mboxMessage(message(number, rng)))
        box.flush()
    finally:
        box.close()


if __name__ == "__main__":
    write_mailbox(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 7)
