// SPDX-License-Identifier: GPL-3.0-or-later
#include "InitialDirectory.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace shell {

namespace {

std::filesystem::path homeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr)
        return user->pw_dir;
    return "/";
}

} // namespace

SearchFolders systemFolders()
{
    const std::filesystem::path home = homeFolder();
    return SearchFolders{{}, home / ".thunderbird", home};
}

} // namespace shell
