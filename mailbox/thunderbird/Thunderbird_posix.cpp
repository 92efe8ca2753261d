// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/thunderbird/Thunderbird.h"

#include "mailbox/base/Errors.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <pwd.h>
#include <unistd.h>

namespace mailbox {

namespace {

constexpr const char* kLockName = ".parentlock";
constexpr const char* kLinkName = "lock";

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

/// The address Thunderbird signs its lock link with on this host: the first IPv4 address of the
/// host's name up to its first dot, or the loopback where that name does not resolve.
in_addr_t signingAddress()
{
    in_addr_t address = htonl(INADDR_LOOPBACK);
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return address;
    if (char* dot = std::strchr(name, '.'))
        *dot = '\0';
    hostent entry{};
    hostent* found = nullptr;
    char buffer[8192];
    int error = 0;
    if (::gethostbyname_r(name, &entry, buffer, sizeof buffer, &found, &error) == 0 && found != nullptr &&
        found->h_addrtype == AF_INET && found->h_addr_list[0] != nullptr)
        std::memcpy(&address, found->h_addr_list[0], sizeof address);
    return address;
}

/// Whether the profile's lock link says that a client runs, as Thunderbird itself takes it: where
/// it cannot take the fcntl lock, Thunderbird makes the link "ADDRESS:PID" and keeps other starts
/// off while that process lives on this host, or whenever the address is another host's. A link
/// "ADDRESS:+PID" comes with the fcntl lock, which decides alone; a link of another form is stale.
bool linkSaysRunning(const std::filesystem::path& link)
{
    char target[1024];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    char* colon = std::strchr(target, ':');
    if (colon == nullptr)
        return false;
    *colon++ = '\0';
    const in_addr_t address = ::inet_addr(target);
    if (address == INADDR_NONE || *colon == '+')
        return false;
    char* after = nullptr;
    const auto pid = static_cast<pid_t>(std::strtol(colon, &after, 0));
    if (pid == 0 || *after != '\0')
        return false;
    if (address != signingAddress())
        return true;
    // Any answer but "no such process" counts the process as alive, as Thunderbird counts it.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

std::string linkHeld(const std::filesystem::path& link)
{
    return std::string(kMailClientRunning) + ", or remove its lock \"" + fullPathText(link) +
           "\" if it is no longer running";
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

std::optional<std::string> profileInUse(const std::filesystem::path& profile)
{
    if (lockedByOther(profile / kLockName))
        return std::string(kMailClientRunning);
    if (linkSaysRunning(profile / kLinkName))
        return linkHeld(profile / kLinkName);
    return std::nullopt;
}

} // namespace mailbox
