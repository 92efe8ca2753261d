// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/base/MailboxFile.h"
#include "mailbox/thunderbird/Thunderbird.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mailbox {

/// Why a mailbox is not rewritten: it is Thunderbird's offline copy of a folder that lives on a
/// server. The server keeps the attachments, and Thunderbird, which does not check the copy
/// against its summary, would read a rewritten one at the old offsets and download it again.
struct ServerCacheRefusal {
    enum class Kind { imapFolder, newsgroup };
    Kind kind;
    std::string folder; ///< as Thunderbird shows it (INBOX, INBOX/Sub), else its file's name; UTF-8
    std::string server; ///< the server's host name, else its folder's name; UTF-8

    /// The reason the error box shows, saying what the user can do instead.
    std::string reason() const;
};

/// Whether the file lies in a folder of an IMAP or news server of a profile: one that a home's
/// profiles.ini lists, whose server of type imap or nntp has the folder (mail.server.N.directory,
/// directory-rel) at or above it, the innermost server's folder deciding; else, for a profile
/// that no home lists, in ImapMail/<server>/ or News/<server>/ of a folder that holds prefs.js,
/// times.json or a profile lock. Folders are matched by their FileId, so a linked or
/// bind-mounted way to a server's folder is found too.
std::optional<ServerCacheRefusal> serverCacheOf(const std::filesystem::path& file,
                                                const std::vector<std::filesystem::path>& homes);

/// Throws cannotOpen with the refusal's reason where the mailbox, named as given or where its
/// links lead, is a server's cache. Each command asks before it reads the mailbox.
void refuseServerCache(const MailboxFile& mailbox,
                       const std::vector<std::filesystem::path>& homes = thunderbirdHomes());

} // namespace mailbox
