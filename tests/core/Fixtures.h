// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

/// The worked example: one message with a text part and a PDF attachment, LF breaks.
inline const std::string kOneAttachment =
    "From - Mon Jan 01 00:00:00 2007\n"
    "Date: Mon, 1 Jan 2007 10:00:00 +0100\n"
    "Subject: Hi\n"
    "Content-Type: multipart/mixed;\n"
    " boundary=\"XYZ\"\n"
    "\n"
    "This is a multi-part message in MIME format.\n"
    "--XYZ\n"
    "Content-Type: text/plain\n"
    "\n"
    "Hello\n"
    "--XYZ\n"
    "Content-Type: application/pdf;\n"
    " name=\"a.pdf\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "AAAA\n"
    "BBBB\n"
    "\n"
    "--XYZ--\n"
    "\n";

/// The same with lines 17 to 19 (the attachment's body) gone and every break CR LF.
inline const std::string kOneAttachmentRemoved =
    "From - Mon Jan 01 00:00:00 2007\r\n"
    "Date: Mon, 1 Jan 2007 10:00:00 +0100\r\n"
    "Subject: Hi\r\n"
    "Content-Type: multipart/mixed;\r\n"
    " boundary=\"XYZ\"\r\n"
    "\r\n"
    "This is a multi-part message in MIME format.\r\n"
    "--XYZ\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "Hello\r\n"
    "--XYZ\r\n"
    "Content-Type: application/pdf;\r\n"
    " name=\"a.pdf\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "--XYZ--\r\n"
    "\r\n";

/// Every LF made CR LF: what a rewrite with nothing dropped writes for an LF mailbox.
inline std::string withCrLf(const std::string& lfText)
{
    std::string out;
    for (const char c : lfText) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}
