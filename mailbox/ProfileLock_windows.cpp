// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProfileLock.h"

#include "WindowsApi.h"

namespace mailbox {

namespace {

/// The client holds the lock file open without sharing: any other open for reading is refused.
/// An open that asks for no access right at all succeeds even then.
bool lockedByOther(const std::filesystem::path& lockFile)
{
    const HANDLE file =
        ::CreateFileW(lockFile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

} // namespace

bool profileLockHeld(const std::filesystem::path& directory)
{
    return lockedByOther(directory / L"parent.lock");
}

} // namespace mailbox
