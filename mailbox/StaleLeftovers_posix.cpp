// SPDX-License-Identifier: GPL-3.0-or-later
#include "StaleLeftovers.h"

#include <cctype>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace mailbox {

namespace {

/// Whether the name is one that a rewrite of the mailbox called base makes: the temporary file's
/// mkstemp name, or the old content's second name beside it.
bool isLeftoverName(std::string_view name, std::string_view base)
{
    const std::string stem = "." + std::string(base) + ".quillmere-";
    if (!name.starts_with(stem))
        return false;
    name.remove_prefix(stem.size());
    constexpr std::size_t kUniqueLength = 6;
    if (name.size() < kUniqueLength)
        return false;
    for (std::size_t i = 0; i < kUniqueLength; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    name.remove_prefix(kUniqueLength);
    return name.empty() || name == ".old";
}

} // namespace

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
