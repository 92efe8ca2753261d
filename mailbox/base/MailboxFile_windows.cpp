// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/base/MailboxFile.h"

#include "mailbox/base/LongPath.h"
#include "mailbox/base/WindowsApi.h"

namespace mailbox {

std::optional<FileId> fileIdOf(const std::filesystem::path& path)
{
    // No access asked and every sharing allowed, so that a file another program holds open still
    // answers; backup semantics open folders too.
    const HANDLE file = ::CreateFileW(longPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    if (!known)
        return std::nullopt;
    return FileId{info.dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

} // namespace mailbox
