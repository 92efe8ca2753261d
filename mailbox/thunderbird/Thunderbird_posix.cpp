// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/thunderbird/Thunderbird.h"

#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace mailbox {

namespace {

constexpr const char* kLockName = ".parentlock";

/// Whether another process holds a lock on the file that a write lock would conflict with.
bool lockedByOther(const std::filesystem::path& lockFile)
{
    // Non-blocking, so that a FIFO of that name cannot hang the open.
    const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // Only a test: closing the descriptor drops nothing, as this process holds no lock on the file.
#ifdef F_OFD_GETLK
    const bool tested = ::fcntl(fd, F_OFD_GETLK, &probe) == 0;
#else
    const bool tested = ::fcntl(fd, F_GETLK, &probe) == 0;
#endif
    ::close(fd);
    return tested && probe.l_type != F_UNLCK;
}

} // namespace

std::filesystem::path homeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr)
        return user->pw_dir;
    return "/";
}

std::vector<std::filesystem::path> thunderbirdHomes()
{
    // Debian's and Mozilla's own build, Ubuntu's Snap, Flathub's Flatpak.
    const std::filesystem::path home = homeFolder();
    return {home / ".thunderbird", home / "snap/thunderbird/common/.thunderbird",
            home / ".var/app/org.mozilla.Thunderbird/.thunderbird"};
}

bool profileLockHeld(const std::filesystem::path& profile)
{
    return lockedByOther(profile / kLockName);
}

} // namespace mailbox
