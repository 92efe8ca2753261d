// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/thunderbird/Thunderbird.h"

#include "mailbox/base/LongPath.h"
#include "mailbox/base/WindowsApi.h"

#include <shlobj.h>

namespace mailbox {

namespace {

/// The client holds the lock file open without sharing: any other open for reading is refused.
/// An open that asks for no access right at all succeeds even then.
bool lockedByOther(const std::filesystem::path& lockFile)
{
    const HANDLE file =
        ::CreateFileW(longPath(lockFile).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

} // namespace

std::vector<std::filesystem::path> thunderbirdHomes()
{
    PWSTR roaming = nullptr;
    std::vector<std::filesystem::path> homes;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming)))
        homes.push_back(std::filesystem::path(roaming) / L"Thunderbird");
    ::CoTaskMemFree(roaming);
    return homes;
}

std::optional<std::string> profileInUse(const std::filesystem::path& profile)
{
    if (lockedByOther(profile / L"parent.lock"))
        return std::string(kMailClientRunning);
    return std::nullopt;
}

} // namespace mailbox
