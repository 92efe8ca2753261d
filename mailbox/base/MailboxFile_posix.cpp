// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/base/MailboxFile.h"

#include <sys/stat.h>

namespace mailbox {

// stat follows symbolic links, so the id is the target's; any failure gives nothing.
std::optional<FileId> fileIdOf(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

} // namespace mailbox
