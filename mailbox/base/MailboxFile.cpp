// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/base/MailboxFile.h"

#include "mailbox/base/LongPath.h"

#include <system_error>

namespace mailbox {

// resolved, folder and id are set together or not at all: a failed canonicalPath or fileIdOf
// leaves all three empty, given alone kept.
MailboxFile locateMailbox(const std::filesystem::path& given)
{
    MailboxFile mailbox{given, {}, {}, std::nullopt};
    std::error_code error;
    std::filesystem::path resolved = canonicalPath(given, error);
    if (error)
        return mailbox;
    mailbox.id = fileIdOf(resolved);
    if (!mailbox.id)
        return mailbox;
    mailbox.folder = resolved.parent_path();
    mailbox.resolved = std::move(resolved);
    return mailbox;
}

} // namespace mailbox
