// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

/// Mailboxes that the tests of both windows list and rewrite.
namespace fixtures {

/// Three messages: the first two with a text part and an attachment, the third with neither
/// subject nor boundary. Line breaks are LF; a rewrite makes them CR LF.
inline const std::string kThreeMessages =
    "From - Mon Jan 01 00:00:00 2007\n"
    "Date: Mon, 1 Jan 2007 10:00:00 +0100\n"
    "Subject: Report\n"
    "Content-Type: multipart/mixed;\n"
    " boundary=\"XYZ\"\n"
    "\n"
    "--XYZ\n"
    "Content-Type: text/plain\n"
    "\n"
    "Hello\n"
    "--XYZ\n"
    "Content-Type: application/pdf;\n"
    " name=\"report.pdf\"\n"
    "\n"
    "AAAA\n"
    "BBBB\n"
    "--XYZ--\n"
    "\n"
    "From - Tue Jan 02 00:00:00 2007\n"
    "Date: Tue, 2 Jan 2007 11:00:00 +0100\n"
    "Subject: Photo\n"
    "Content-Type: multipart/mixed; boundary=\"QQ\"\n"
    "\n"
    "--QQ\n"
    "Content-Type: image/png; name=\"a.png\"\n"
    "\n"
    "CCCC\n"
    "--QQ--\n"
    "\n"
    "From - Wed Jan 03 00:00:00 2007\n"
    "Date: Wed, 3 Jan 2007 12:00:00 +0100\n"
    "\n"
    "Plain\n";

/// The list's items for kThreeMessages: date line, subject and boundary joined by single spaces.
inline const char* const kThreeItems[] = {
    "Date: Mon, 1 Jan 2007 10:00:00 +0100 Report XYZ",
    "Date: Tue, 2 Jan 2007 11:00:00 +0100 Photo QQ",
    "Date: Wed, 3 Jan 2007 12:00:00 +0100  ",
};

/// kThreeMessages with the attachments of the first two messages dropped.
inline const std::string kThreeMessagesWithoutAttachments =
    "From - Mon Jan 01 00:00:00 2007\r\n"
    "Date: Mon, 1 Jan 2007 10:00:00 +0100\r\n"
    "Subject: Report\r\n"
    "Content-Type: multipart/mixed;\r\n"
    " boundary=\"XYZ\"\r\n"
    "\r\n"
    "--XYZ\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "Hello\r\n"
    "--XYZ\r\n"
    "Content-Type: application/pdf;\r\n"
    " name=\"report.pdf\"\r\n"
    "\r\n"
    "--XYZ--\r\n"
    "\r\n"
    "From - Tue Jan 02 00:00:00 2007\r\n"
    "Date: Tue, 2 Jan 2007 11:00:00 +0100\r\n"
    "Subject: Photo\r\n"
    "Content-Type: multipart/mixed; boundary=\"QQ\"\r\n"
    "\r\n"
    "--QQ\r\n"
    "Content-Type: image/png; name=\"a.png\"\r\n"
    "\r\n"
    "--QQ--\r\n"
    "\r\n"
    "From - Wed Jan 03 00:00:00 2007\r\n"
    "Date: Wed, 3 Jan 2007 12:00:00 +0100\r\n"
    "\r\n"
    "Plain\r\n";

/// kThreeMessages with only the second message's attachment dropped.
inline const std::string kThreeMessagesWithoutSecondAttachment =
    "From - Mon Jan 01 00:00:00 2007\r\n"
    "Date: Mon, 1 Jan 2007 10:00:00 +0100\r\n"
    "Subject: Report\r\n"
    "Content-Type: multipart/mixed;\r\n"
    " boundary=\"XYZ\"\r\n"
    "\r\n"
    "--XYZ\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "Hello\r\n"
    "--XYZ\r\n"
    "Content-Type: application/pdf;\r\n"
    " name=\"report.pdf\"\r\n"
    "\r\n"
    "AAAA\r\n"
    "BBBB\r\n"
    "--XYZ--\r\n"
    "\r\n"
    "From - Tue Jan 02 00:00:00 2007\r\n"
    "Date: Tue, 2 Jan 2007 11:00:00 +0100\r\n"
    "Subject: Photo\r\n"
    "Content-Type: multipart/mixed; boundary=\"QQ\"\r\n"
    "\r\n"
    "--QQ\r\n"
    "Content-Type: image/png; name=\"a.png\"\r\n"
    "\r\n"
    "--QQ--\r\n"
    "\r\n"
    "From - Wed Jan 03 00:00:00 2007\r\n"
    "Date: Wed, 3 Jan 2007 12:00:00 +0100\r\n"
    "\r\n"
    "Plain\r\n";

} // namespace fixtures
