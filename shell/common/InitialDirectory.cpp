// SPDX-License-Identifier: GPL-3.0-or-later
#include "InitialDirectory.h"

#include "mailbox/base/LongPath.h"
#include "mailbox/thunderbird/Thunderbird.h"

#include <system_error>

namespace shell {

namespace {

// An empty path is rejected before any status query, and the error code is never inspected, so a
// failed query counts only through the status it returns.
bool isDirectory(const std::filesystem::path& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(mailbox::fileStatus(path, error));
}

} // namespace

std::filesystem::path localFoldersIn(const std::filesystem::path& thunderbirdFolder)
{
    const std::filesystem::path profile = mailbox::defaultProfileIn(thunderbirdFolder);
    // No default profile is named in this folder; the empty result tells initialDirectory to try
    // the next Thunderbird folder.
    if (profile.empty())
        return {};
    std::filesystem::path folder = profile / "Mail" / "Local Folders";
    // Converts the separators to the platform's own, so on Windows the whole path shows
    // backslashes.
    folder.make_preferred();
    return isDirectory(folder) ? folder : std::filesystem::path();
}

std::filesystem::path initialDirectory(const SearchFolders& folders)
{
    // An empty fixed path is not a directory, so it falls through to the Thunderbird folders.
    if (isDirectory(folders.fixed))
        return folders.fixed;
    for (const std::filesystem::path& home : folders.thunderbird) {
        if (std::filesystem::path localFolders = localFoldersIn(home); !localFolders.empty())
            return localFolders;
    }
    // The fallback is returned without checking that it exists.
    return folders.fallback;
}

} // namespace shell
