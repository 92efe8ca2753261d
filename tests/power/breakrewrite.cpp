// SPDX-License-Identifier: GPL-3.0-or-later
// A preloaded library that breaks the rewrite on purpose, so that the power-cut test can show it
// finds each fault. QUILLMERE_BREAK chooses one:
//   no-file-sync          fsync and fdatasync of a regular file do nothing
//   no-directory-sync     fsync of a directory does nothing
//   no-sync-after-unlink  fsync of a directory does nothing once a name has been unlinked
//   sync-after-exchange   the sync of a regular file happens only after the exchange or rename
//   in-place              no exchange of names; a rename over the mailbox instead truncates it
//                         and writes the new content into it, unsynced, as a plain save does
// Only for tests: it is loaded with LD_PRELOAD into the driver and nothing else links it.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string_view fault()
{
    const char* chosen = std::getenv("QUILLMERE_BREAK");
    return chosen != nullptr ? chosen : "";
}

bool unlinked = false; ///< whether a name has been unlinked yet

template <typename Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

/// Whether the fault chosen makes a sync of this descriptor do nothing.
bool dropsSync(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    if (S_ISREG(st.st_mode))
        return fault() == "no-file-sync" || fault() == "sync-after-exchange";
    if (S_ISDIR(st.st_mode))
        return fault() == "no-directory-sync" || (fault() == "no-sync-after-unlink" && unlinked);
    return false;
}

/// Syncs the file that a rename or an exchange has just put under the name, where the fault chosen
/// moved the sync there.
int syncMovedFile(int renamed, const char* to)
{
    if (renamed != 0 || fault() != "sync-after-exchange")
        return renamed;
    const int fd = ::open(to, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        next<int (*)(int)>("fsync")(fd);
        ::close(fd);
    }
    return renamed;
}

/// Writes the content of from over to in place, truncating to first, and removes from.
int saveInPlace(const char* from, const char* to)
{
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return -1;
    const int out = ::open(to, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return -1;
    }
    char buffer[1 << 16];
    ssize_t got = 0;
    while ((got = ::read(in, buffer, sizeof buffer)) > 0)
        if (::write(out, buffer, static_cast<std::size_t>(got)) != got)
            break;
    ::close(in);
    ::close(out);
    return next<int (*)(const char*)>("unlink")(from);
}

} // namespace

extern "C" {

int fsync(int fd)
{
    return dropsSync(fd) ? 0 : next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd)
{
    return dropsSync(fd) ? 0 : next<int (*)(int)>("fdatasync")(fd);
}

int unlink(const char* path)
{
    unlinked = true;
    return next<int (*)(const char*)>("unlink")(path);
}

int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned int flags)
{
    if (fault() == "in-place") {
        errno = EINVAL;
        return -1;
    }
    using Renameat2 = int (*)(int, const char*, int, const char*, unsigned int);
    return syncMovedFile(next<Renameat2>("renameat2")(fromDirectory, from, toDirectory, to, flags), to);
}

int rename(const char* from, const char* to)
{
    if (fault() == "in-place")
        return saveInPlace(from, to);
    return syncMovedFile(next<int (*)(const char*, const char*)>("rename")(from, to), to);
}
}
