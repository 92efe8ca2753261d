// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <vector>

namespace shell {

/// The folders that the open dialog's starting folder is chosen from, in order of preference.
struct SearchFolders {
    std::filesystem::path fixed;                     ///< the Local Folders of the one installation the program was made on
    std::vector<std::filesystem::path> thunderbird;  ///< Thunderbird's data folders, each of which may hold profiles.ini
    std::filesystem::path fallback;                  ///< the user's Documents folder on Windows, the home folder elsewhere
};

/// This system's folders.
SearchFolders systemFolders();

/// Where the open dialog starts: the fixed folder where it exists; else the Local Folders of the
/// default profile of the first Thunderbird folder that has one; else the fallback.
std::filesystem::path initialDirectory(const SearchFolders& folders = systemFolders());

/// The "Mail/Local Folders" folder of the default profile that the profiles.ini in a Thunderbird
/// data folder names; empty when there is no such file, profile or folder.
std::filesystem::path localFoldersIn(const std::filesystem::path& thunderbirdFolder);

} // namespace shell
