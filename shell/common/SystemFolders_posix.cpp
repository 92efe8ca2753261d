// SPDX-License-Identifier: GPL-3.0-or-later
#include "InitialDirectory.h"

#include "mailbox/thunderbird/Thunderbird.h"

namespace shell {

SearchFolders systemFolders()
{
    // The first member is left empty here. The Thunderbird homes and the user's home folder fill
    // the other two members.
    return SearchFolders{{}, mailbox::thunderbirdHomes(), mailbox::homeFolder()};
}

} // namespace shell
