// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/rewrite/StaleLeftovers.h"

#include "mailbox/rewrite/LeftoverNames.h"

#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace mailbox {

void removeStaleLeftovers(const std::filesystem::path& target, std::chrono::seconds minimumAge)
{
    const int directory = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return;
    DIR* entries = ::fdopendir(directory);
    if (entries == nullptr) {
        ::close(directory);
        return;
    }
    const std::string base = target.filename().native();
    const std::time_t newest = std::time(nullptr) - minimumAge.count();
    while (const dirent* entry = ::readdir(entries)) {
        if (!isLeftoverName(entry->d_name, base))
            continue;
        struct stat st {};
        // The status change time moves with every write, rename and exchange, so a file that a
        // running rewrite still uses is always young.
        if (::fstatat(directory, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && st.st_ctim.tv_sec <= newest)
            ::unlinkat(directory, entry->d_name, 0);
    }
    ::closedir(entries);
}

} // namespace mailbox
