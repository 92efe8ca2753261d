// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/thunderbird/ServerCache.h"

#include "mailbox/base/Errors.h"
#include "mailbox/base/LongPath.h"
#include "mailbox/base/PlatformText.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>

namespace mailbox {

namespace {

namespace fs = std::filesystem;
using Kind = ServerCacheRefusal::Kind;

/// The folders inside a profile where Thunderbird keeps each server's copy, one folder a server.
constexpr std::array<std::pair<std::string_view, Kind>, 2> kCacheRoots{
    {{"ImapMail", Kind::imapFolder}, {"News", Kind::newsgroup}}};

/// Files that a folder Thunderbird has run on as a profile holds: its preferences, the time it
/// was made, its lock on Linux and on Windows.
constexpr std::array<const char*, 4> kProfileFiles{"prefs.js", "times.json", ".parentlock", "parent.lock"};

bool isProfile(const fs::path& folder)
{
    return std::any_of(kProfileFiles.begin(), kProfileFiles.end(), [&](const char* name) {
        std::error_code error;
        return fs::exists(fileStatus(folder / name, error));
    });
}

std::optional<Kind> cacheKindOfType(std::string_view type)
{
    if (type == "imap")
        return Kind::imapFolder;
    if (type == "nntp")
        return Kind::newsgroup;
    return std::nullopt;
}

std::optional<Kind> cacheKindOfRoot(const fs::path& folder)
{
    for (const auto& [name, kind] : kCacheRoots) {
        if (folder.filename() == fs::path(name))
            return kind;
    }
    return std::nullopt;
}

/// The file's folder as Thunderbird shows it below the server's folder: a subfolder's file
/// lies in <parent>.sbd/, so INBOX.sbd/Sub is INBOX/Sub.
std::string shownName(const fs::path& file, const fs::path& serverFolder)
{
    constexpr std::string_view kSubfolders = ".sbd";
    const fs::path relative = file.lexically_relative(serverFolder);
    std::string name;
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        std::string text = pathBytes(*part);
        const bool last = std::next(part) == relative.end();
        if (!last && text.size() > kSubfolders.size() && text.ends_with(kSubfolders))
            text.resize(text.size() - kSubfolders.size());
        name += name.empty() ? text : "/" + text;
    }
    return name;
}

} // namespace

std::string ServerCacheRefusal::reason() const
{
    if (kind == Kind::newsgroup)
        return "This is Thunderbird's offline copy of the newsgroup " + folder + " on " + server +
               ". The articles and their attachments stay on the server, and Thunderbird would download them "
               "again. Shrink the copy under Synchronization & Storage";
    return "This is Thunderbird's offline copy of the IMAP folder " + folder + " on " + server +
           ". The attachments stay on the server, and Thunderbird would download the messages again. Remove "
           "attachments in Thunderbird, or shrink the copy under Synchronization & Storage";
}

std::optional<ServerCacheRefusal> serverCacheOf(const fs::path& file, const std::vector<fs::path>& homes)
{
    std::vector<FileId> listed;
    std::vector<std::pair<FileId, MailServer>> servers; // each server whose folder is there
    for (const fs::path& home : homes) {
        for (const fs::path& profile : profilesIn(home)) {
            if (const std::optional<FileId> id = fileIdOf(profile))
                listed.push_back(*id);
            for (MailServer& server : readPreferences(profile).servers) {
                if (const std::optional<FileId> id = fileIdOf(server.folder))
                    servers.emplace_back(*id, std::move(server));
            }
        }
    }
    // From the file outwards, the first server's folder decides, so that Local Folders set
    // inside another server's folder stay local.
    fs::path below; // the folder just inside this one, towards the file
    for (fs::path folder = file.parent_path(); !folder.empty(); below = folder, folder = folder.parent_path()) {
        const std::optional<FileId> id = fileIdOf(folder);
        const auto owner = std::find_if(servers.begin(), servers.end(),
                                        [&](const auto& server) { return id && server.first == *id; });
        if (owner != servers.end()) {
            const MailServer& server = owner->second;
            const std::optional<Kind> kind = cacheKindOfType(server.type);
            if (!kind)
                return std::nullopt;
            const std::string host = server.hostname.empty() ? pathBytes(folder.filename()) : server.hostname;
            return ServerCacheRefusal{*kind, shownName(file, folder), host};
        }
        const fs::path profile = folder.parent_path();
        const std::optional<Kind> root = cacheKindOfRoot(folder);
        if (root && !below.empty() && isProfile(profile) &&
            std::find(listed.begin(), listed.end(), fileIdOf(profile)) == listed.end())
            return ServerCacheRefusal{*root, shownName(file, below), pathBytes(below.filename())};
        if (folder == folder.root_path() || folder == profile)
            break;
    }
    return std::nullopt;
}

void refuseServerCache(const MailboxFile& mailbox, const std::vector<fs::path>& homes)
{
    // A name that leads nowhere is the open's to report.
    if (mailbox.resolved.empty())
        return;
    // The name as given counts too: a copy that Thunderbird reaches through a link in its folder.
    std::vector<fs::path> names{mailbox.resolved};
    std::error_code error;
    if (const fs::path given = fs::absolute(mailbox.given, error).lexically_normal(); !error && given != mailbox.resolved)
        names.push_back(given);
    for (const fs::path& named : names) {
        if (const std::optional<ServerCacheRefusal> refusal = serverCacheOf(named, homes))
            throw cannotOpen(mailbox.given, refusal->reason());
    }
}

} // namespace mailbox
