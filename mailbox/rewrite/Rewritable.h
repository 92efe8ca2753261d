// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/base/MailboxFile.h"

namespace mailbox {

/// Refuses a mailbox that the rewrite could not replace, or only by changing who owns it: a mount
/// point, an append-only or immutable file or folder, a name too long for the longest name the
/// rewrite makes beside it, a file the process may not write, an owner, group, set-group-ID bit or
/// file capabilities that the new file could not be given. All of it depends on the file and its
/// folder alone, so Execute! asks before it reads the mailbox, a file that has opened. Throws
/// cannotCreate naming the mailbox as given. On Windows, ReplaceFileW keeps the mailbox's owner
/// and security descriptor itself, and only the read-only attribute refuses
/// (TemporaryFile_windows.cpp).
void checkRewritable(const MailboxFile& mailbox);

} // namespace mailbox
