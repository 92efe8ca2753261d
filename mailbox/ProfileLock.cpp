// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProfileLock.h"

#include "Errors.h"

#include <system_error>

namespace mailbox {

bool mailClientRunning(const std::filesystem::path& mailbox)
{
    std::error_code error;
    // A path that cannot be resolved counts as no client running; resolving follows symbolic links
    // to the directories the file really lies in.
    const std::filesystem::path file = std::filesystem::canonical(mailbox, error);
    if (error)
        return false;
    for (std::filesystem::path directory = file.parent_path();; directory = directory.parent_path()) {
        if (profileLockHeld(directory))
            return true;
        // The root is tested before the walk stops, as its parent_path is itself.
        if (directory == directory.root_path())
            return false;
    }
}

void refuseWhileMailClientRuns(const std::filesystem::path& mailbox)
{
    if (mailClientRunning(mailbox))
        throw cannotOpen(mailbox, kMailClientRunning);
}

} // namespace mailbox
