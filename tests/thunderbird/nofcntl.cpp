// SPDX-License-Identifier: GPL-3.0-or-later
// A preloaded library that makes a profile's file system one without fcntl locks, as some
// network file systems are: every lock call of fcntl on a ".parentlock" fails with ENOLCK, so
// that Thunderbird marks the profile with its "lock" link alone. Only for tests: it is loaded
// with LD_PRELOAD into Thunderbird and nothing else links it.

// It defines the C library's own names, fcntl and fcntl64: with the build's 64-bit offsets the
// header would rename fcntl to fcntl64.
#undef _FILE_OFFSET_BITS
#undef _TIME_BITS

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool isLockCall(int command)
{
    return command == F_GETLK || command == F_SETLK || command == F_SETLKW;
}

bool isParentLock(int fd)
{
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    const char* name = std::strrchr(path, '/');
    return name != nullptr && std::strcmp(name, "/.parentlock") == 0;
}

using Fcntl = int (*)(int, int, ...);

} // namespace

// glibc passes the third argument on as a pointer whatever its type, and so does this.
extern "C" int fcntl(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (isLockCall(command) && isParentLock(fd)) {
        errno = ENOLCK;
        return -1;
    }
    return reinterpret_cast<Fcntl>(::dlsym(RTLD_NEXT, "fcntl"))(fd, command, argument);
}

// The name that programs built with 64-bit file offsets call; on a 64-bit system the same call.
extern "C" int fcntl64(int fd, int command, ...) __attribute__((alias("fcntl")));
