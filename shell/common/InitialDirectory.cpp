// SPDX-License-Identifier: GPL-3.0-or-later
#include "InitialDirectory.h"
#include "ProfilesIni.h"

#include <system_error>

namespace shell {

namespace {

bool isDirectory(const std::filesystem::path& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

/// The file's text holds its paths in UTF-8, as Thunderbird writes them on every platform.
std::filesystem::path fromUtf8(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace

std::filesystem::path localFoldersIn(const std::filesystem::path& thunderbirdFolder)
{
    const std::string profile = defaultProfilePath(readProfilesIni(thunderbirdFolder / "profiles.ini"));
    if (profile.empty())
        return {};
    // A relative path is relative to the folder of profiles.ini; operator/ keeps an absolute one.
    std::filesystem::path folder =
        (thunderbirdFolder / fromUtf8(profile) / "Mail" / "Local Folders").lexically_normal();
    folder.make_preferred();
    return isDirectory(folder) ? folder : std::filesystem::path();
}

std::filesystem::path initialDirectory(const SearchFolders& folders)
{
    if (isDirectory(folders.fixed))
        return folders.fixed;
    if (!folders.thunderbird.empty()) {
        if (std::filesystem::path localFolders = localFoldersIn(folders.thunderbird); !localFolders.empty())
            return localFolders;
    }
    return folders.fallback;
}

} // namespace shell
