// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/thunderbird/Thunderbird.h"

#include "mailbox/base/Errors.h"
#include "mailbox/base/LongPath.h"
#include "mailbox/thunderbird/PreferenceReader.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

namespace mailbox {

namespace {

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

/// One [section] of an ini file with its name=value lines, spaces around both trimmed.
struct IniSection {
    std::string name;                          ///< the text between the brackets
    std::map<std::string, std::string> values; ///< the value of each name; the last line wins
};

/// The sections of an ini file in file order; nothing when it cannot be read.
std::vector<IniSection> readProfilesIni(const std::filesystem::path& path)
{
    std::vector<IniSection> sections;
    std::ifstream file(longPath(path), std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        line = trimmed(line);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            sections.push_back(IniSection{line.substr(1, line.size() - 2), {}});
        } else if (const auto equals = line.find('='); equals != std::string::npos && equals > 0 && !sections.empty()) {
            sections.back().values[trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
        }
    }
    return sections;
}

std::string valueOf(const IniSection& section, const std::string& name)
{
    const auto found = section.values.find(name);
    return found == section.values.end() ? std::string() : found->second;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

/// Thunderbird writes the paths in its files in UTF-8 on every platform.
std::filesystem::path fromUtf8(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

/// A relative profile path is relative to the home; operator/ keeps an absolute one.
std::filesystem::path inHome(const std::filesystem::path& home, const std::string& profile)
{
    return (home / fromUtf8(profile)).lexically_normal();
}

// Thunderbird since version 68 names each installation's profile in an [Install...] section;
// older ones mark it with Default=1; with neither, the first profile listed is the one
// Thunderbird starts with.
std::string defaultProfilePath(const std::vector<IniSection>& sections)
{
    for (const IniSection& section : sections) {
        if (startsWith(section.name, "Install") && !valueOf(section, "Default").empty())
            return valueOf(section, "Default");
    }
    const IniSection* first = nullptr;
    for (const IniSection& section : sections) {
        if (!startsWith(section.name, "Profile") || valueOf(section, "Path").empty())
            continue;
        if (valueOf(section, "Default") == "1")
            return valueOf(section, "Path");
        if (!first)
            first = &section;
    }
    return first ? valueOf(*first, "Path") : std::string();
}

std::string readWhole(const std::filesystem::path& path, bool& found)
{
    std::ifstream file(longPath(path), std::ios::binary);
    found = found || file.is_open();
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

/// Whether the path lies in the folder or is the folder, by their names alone.
bool atOrBelow(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    auto inPath = path.begin();
    for (auto part = folder.begin(); part != folder.end(); ++part, ++inPath) {
        if (part->empty() && std::next(part) == folder.end())
            break; // a trailing separator
        if (inPath == path.end() || *inPath != *part)
            return false;
    }
    return true;
}

void addFoldersAbove(const std::filesystem::path& file, std::vector<std::filesystem::path>& folders)
{
    for (std::filesystem::path folder = file.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        folders.push_back(folder);
        if (folder == folder.root_path() || folder == folder.parent_path())
            break;
    }
}

/// The folders above a mailbox, each as the file system knows it.
struct FoldersAbove {
    std::vector<FileId> ids;
    std::filesystem::path file; ///< the mailbox's resolved file, for the folders the file system cannot tell

    /// Whether the folder is one of them: the same file, whatever its name; by name only where
    /// the folder's id cannot be had.
    bool include(const std::filesystem::path& folder) const
    {
        if (const std::optional<FileId> id = fileIdOf(folder))
            return std::find(ids.begin(), ids.end(), *id) != ids.end();
        return atOrBelow(file, folder.lexically_normal());
    }
};

} // namespace

std::vector<std::filesystem::path> profilesIn(const std::filesystem::path& home)
{
    std::vector<std::filesystem::path> profiles;
    for (const IniSection& section : readProfilesIni(home / "profiles.ini")) {
        if (startsWith(section.name, "Profile") && !valueOf(section, "Path").empty())
            profiles.push_back(inHome(home, valueOf(section, "Path")));
    }
    return profiles;
}

std::filesystem::path defaultProfileIn(const std::filesystem::path& home)
{
    const std::string profile = defaultProfilePath(readProfilesIni(home / "profiles.ini"));
    return profile.empty() ? std::filesystem::path() : inHome(home, profile);
}

ProfilePreferences readPreferences(const std::filesystem::path& profile)
{
    // A server's folder is its "directory-rel" where set, relative to the profile, else its
    // "directory"; user.js is read after prefs.js and wins, as in Thunderbird.
    struct Server {
        std::string absolute, relative, type, hostname;
    };
    std::map<std::string, Server> servers;
    ProfilePreferences preferences;
    bool found = false;
    for (const char* file : {"prefs.js", "user.js"}) {
        const std::string text = readWhole(profile / file, found);
        PreferenceReader reader(text);
        std::string name, value;
        while (reader.next(name, value)) {
            constexpr std::string_view server = "mail.server.";
            if (name == "mail.db_timestamp_leeway") {
                std::int64_t seconds = 0;
                const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
                if (error == std::errc() && end == value.data() + value.size())
                    preferences.leewaySeconds = seconds;
            } else if (startsWith(name, server) && endsWith(name, ".directory-rel")) {
                servers[name.substr(server.size(), name.size() - server.size() - 14)].relative = value;
            } else if (startsWith(name, server) && endsWith(name, ".directory")) {
                servers[name.substr(server.size(), name.size() - server.size() - 10)].absolute = value;
            } else if (startsWith(name, server) && endsWith(name, ".type")) {
                servers[name.substr(server.size(), name.size() - server.size() - 5)].type = value;
            } else if (startsWith(name, server) && endsWith(name, ".hostname")) {
                servers[name.substr(server.size(), name.size() - server.size() - 9)].hostname = value;
            }
        }
    }
    constexpr std::string_view inProfile = "[ProfD]";
    for (const auto& [key, server] : servers) {
        std::filesystem::path folder;
        if (startsWith(server.relative, inProfile))
            folder = (profile / fromUtf8(server.relative.substr(inProfile.size()))).lexically_normal();
        else if (!server.absolute.empty())
            folder = fromUtf8(server.absolute).lexically_normal();
        if (folder.empty())
            continue;
        preferences.servers.push_back(MailServer{folder, server.type, server.hostname});
    }
    preferences.found = found;
    return preferences;
}

std::vector<std::filesystem::path> profilesUsing(const MailboxFile& mailbox,
                                                 const std::vector<std::filesystem::path>& homes)
{
    std::vector<std::filesystem::path> profiles;
    std::error_code error;
    const std::filesystem::path given = std::filesystem::absolute(mailbox.given, error).lexically_normal();
    if (!error)
        addFoldersAbove(given, profiles);
    if (!mailbox.resolved.empty()) {
        addFoldersAbove(mailbox.resolved, profiles);
        FoldersAbove above{{}, mailbox.resolved};
        for (const std::filesystem::path& folder : profiles) {
            if (const std::optional<FileId> id = fileIdOf(folder))
                above.ids.push_back(*id);
        }
        for (const std::filesystem::path& home : homes) {
            for (const std::filesystem::path& profile : profilesIn(home)) {
                const std::vector<MailServer> servers = readPreferences(profile).servers;
                if (above.include(profile) ||
                    std::any_of(servers.begin(), servers.end(),
                                [&](const MailServer& server) { return above.include(server.folder); }))
                    profiles.push_back(profile);
            }
        }
    }
    std::sort(profiles.begin(), profiles.end());
    profiles.erase(std::unique(profiles.begin(), profiles.end()), profiles.end());
    return profiles;
}

std::optional<std::string> mailClientRunning(const MailboxFile& mailbox,
                                             const std::vector<std::filesystem::path>& homes)
{
    for (const std::filesystem::path& profile : profilesUsing(mailbox, homes)) {
        if (std::optional<std::string> reason = profileInUse(profile))
            return reason;
    }
    return std::nullopt;
}

void refuseWhileMailClientRuns(const MailboxFile& mailbox)
{
    if (const std::optional<std::string> reason = mailClientRunning(mailbox))
        throw cannotOpen(mailbox.given, *reason);
}

std::optional<std::int64_t> summaryRedating(const MailboxFile& mailbox, std::int64_t oldModifiedNs,
                                            const std::vector<std::filesystem::path>& homes)
{
    // Thunderbird keeps the summary beside the name it knows the folder by: the link's where the
    // mailbox is one, the file's where a folder above is.
    const auto hasSummary = [](std::filesystem::path path) {
        std::error_code error;
        return !path.empty() && std::filesystem::exists(fileStatus(path += ".msf", error));
    };
    if (!hasSummary(mailbox.given) && !hasSummary(mailbox.resolved))
        return std::nullopt;
    std::optional<std::int64_t> leeway;
    for (const std::filesystem::path& profile : profilesUsing(mailbox, homes)) {
        const ProfilePreferences preferences = readPreferences(profile);
        if (preferences.found)
            leeway = std::max(leeway.value_or(0), preferences.leewaySeconds.value_or(kDefaultLeewaySeconds));
    }
    // Thunderbird compares whole seconds, and a leeway of 0 asks for equal times; it reads the
    // setting as a 32-bit number.
    constexpr std::int64_t kSecondNs = 1'000'000'000;
    const std::int64_t seconds = std::clamp<std::int64_t>(leeway.value_or(kDefaultLeewaySeconds), 0, INT32_MAX);
    const std::int64_t past = oldModifiedNs + (seconds + 1) * kSecondNs;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return std::max(now, past);
}

} // namespace mailbox
