// SPDX-License-Identifier: GPL-3.0-or-later
#include "InitialDirectory.h"

#include "mailbox/thunderbird/Thunderbird.h"

#include <shlobj.h>
#include <windows.h>

namespace shell {

namespace {

// Returns an empty path when the shell cannot resolve the folder. The buffer is freed in both
// cases, since CoTaskMemFree accepts null.
std::filesystem::path knownFolder(REFKNOWNFOLDERID id)
{
    PWSTR folder = nullptr;
    std::filesystem::path path;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &folder)))
        path = folder;
    CoTaskMemFree(folder);
    return path;
}

} // namespace

SearchFolders systemFolders()
{
    // Here the first member is a fixed folder path, and the last is the user's Documents known
    // folder.
    return SearchFolders{
        L"C:\\Documents and Settings\\Kwerdal\\Dane aplikacji\\Thunderbird\\Profiles\\default\\l15opxye.slt\\Mail\\"
        L"Local Folders",
        mailbox::thunderbirdHomes(), knownFolder(FOLDERID_Documents)};
}

} // namespace shell
