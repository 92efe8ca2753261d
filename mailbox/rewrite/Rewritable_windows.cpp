// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/rewrite/Rewritable.h"

namespace mailbox {

// ReplaceFileW gives the new content the mailbox's owner and security descriptor; a Windows file
// is never a mount point, and the read-only attribute is refused as the temporary file is made.
void checkRewritable(const MailboxFile&) {}

} // namespace mailbox
