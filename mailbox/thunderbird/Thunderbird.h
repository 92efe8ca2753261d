// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/base/MailboxFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mailbox {

/// The reason given when a mail client holds the mailbox's profile.
inline constexpr std::string_view kMailClientRunning =
    "The mail client that uses this mailbox is running; close it first";

/// How far apart Thunderbird lets a mailbox's time and the time its summary stored be, where the
/// profile's mail.db_timestamp_leeway does not say.
inline constexpr std::int64_t kDefaultLeewaySeconds = 4000;

#ifndef _WIN32
/// The user's home folder: $HOME, else the password database's.
std::filesystem::path homeFolder();
#endif

/// Thunderbird's data folders on this system, each of which may hold a profiles.ini: on Linux
/// ~/.thunderbird and the Snap's and Flatpak's, on Windows the roaming application data's.
std::vector<std::filesystem::path> thunderbirdHomes();

/// The folder of every profile that a home's profiles.ini lists.
std::vector<std::filesystem::path> profilesIn(const std::filesystem::path& home);

/// The folder of the default profile that a home's profiles.ini names; empty when it names none.
std::filesystem::path defaultProfileIn(const std::filesystem::path& home);

/// A server of a profile that has a folder: its mail, or the copy Thunderbird keeps of it.
struct MailServer {
    std::filesystem::path folder; ///< its directory, as Thunderbird resolves it
    std::string type;             ///< none (Local Folders), pop3, movemail, imap, nntp, rss, ...
    std::string hostname;         ///< UTF-8; empty where the profile names none
};

/// What a profile's prefs.js and user.js set that concerns its mailboxes.
struct ProfilePreferences {
    std::vector<MailServer> servers;           ///< each server that has a folder
    std::optional<std::int64_t> leewaySeconds; ///< mail.db_timestamp_leeway
    bool found = false;                        ///< whether the folder has either file
};

/// The preferences of the profile in that folder; empty where it has none.
ProfilePreferences readPreferences(const std::filesystem::path& profile);

/// The folders that may be a profile using the mailbox: every folder above the path as given and
/// above the file it resolves to, and every profile of the homes that is, or has a mail folder
/// that is, one of those folders, the same file by the file system's id (by name only where the
/// file system cannot tell).
std::vector<std::filesystem::path> profilesUsing(const MailboxFile& mailbox,
                                                 const std::vector<std::filesystem::path>& homes);

/// Where a running mail client holds a profile that uses the mailbox, the reason to refuse the
/// mailbox; nothing where none does. The locks are only tested, never taken, so that the client
/// is not disturbed.
std::optional<std::string> mailClientRunning(const MailboxFile& mailbox,
                                             const std::vector<std::filesystem::path>& homes = thunderbirdHomes());

/// Throws cannotOpen with the reason of mailClientRunning(mailbox) where there is one; each
/// command asks before it reads the mailbox, and Execute! again just before the replacement.
void refuseWhileMailClientRuns(const MailboxFile& mailbox);

/// Where a running mail client holds the profile in this folder, the reason to refuse its
/// mailboxes; the platform's part of the above.
std::optional<std::string> profileInUse(const std::filesystem::path& profile);

/// Thunderbird trusts the summary beside a mailbox (<mailbox>.msf: each message's offset and
/// length) while the mailbox's size is the one it stored and its time within the leeway of the
/// stored one. For a new content of the old size: the time it must carry so that Thunderbird
/// reads it anew, the later of the clock and the old content's time past the largest leeway of
/// the profiles using it; nothing where no summary lies beside it.
std::optional<std::int64_t> summaryRedating(const MailboxFile& mailbox, std::int64_t oldModifiedNs,
                                            const std::vector<std::filesystem::path>& homes = thunderbirdHomes());

} // namespace mailbox
