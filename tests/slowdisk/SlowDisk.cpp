// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into the program: a slow disk under the folder QUILLMERE_SLOW_DISK (a USB stick, an
// old laptop disk). Reads of a file there take 30 ms per MiB; a sync takes as long as writing the
// bytes written since the file's last sync at 20 MB/s. With QUILLMERE_SLOW_DISK_STALL set to a
// number of seconds, the first read from the second half of a file, on each descriptor, does not
// come back for that long (a disk spinning up, a network file system whose server pauses).

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr double kReadSecondsPerByte = 0.030 / (1024.0 * 1024.0);
constexpr double kSyncSecondsPerByte = 1.0 / 20e6;
constexpr int kTrackedFds = 4096;

std::atomic<std::uint64_t> unsynced[kTrackedFds];
std::atomic<bool> stalled[kTrackedFds];

template <class Function> Function real(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

/// Whether the descriptor names a regular file under the slow folder.
bool onSlowDisk(int fd)
{
    const char* const folder = std::getenv("QUILLMERE_SLOW_DISK");
    if (folder == nullptr || fd < 0 || fd >= kTrackedFds)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    const std::size_t prefix = std::strlen(folder);
    return std::strncmp(target, folder, prefix) == 0 && target[prefix] == '/';
}

void take(double seconds)
{
    struct timespec left {static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

/// The stall, once a descriptor, for a read that starts in the second half of its file.
double stallBefore(int fd)
{
    const char* const seconds = std::getenv("QUILLMERE_SLOW_DISK_STALL");
    if (seconds == nullptr || stalled[fd])
        return 0;
    struct stat file {};
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (::fstat(fd, &file) != 0 || at < 0 || at < file.st_size / 2 || stalled[fd].exchange(true))
        return 0;
    return std::atof(seconds);
}

void syncTakes(int fd)
{
    if (onSlowDisk(fd))
        take(static_cast<double>(unsynced[fd].exchange(0)) * kSyncSecondsPerByte);
}

} // namespace

extern "C" ssize_t read(int fd, void* into, size_t size)
{
    static const auto realRead = real<ssize_t (*)(int, void*, size_t)>("read");
    const bool slow = onSlowDisk(fd);
    const double stall = slow ? stallBefore(fd) : 0;
    const ssize_t got = realRead(fd, into, size);
    if (stall > 0 || (slow && got > 0)) {
        const int saved = errno;
        take(stall + static_cast<double>(got > 0 ? got : 0) * kReadSecondsPerByte);
        errno = saved;
    }
    return got;
}

extern "C" ssize_t write(int fd, const void* bytes, size_t size)
{
    static const auto realWrite = real<ssize_t (*)(int, const void*, size_t)>("write");
    const ssize_t wrote = realWrite(fd, bytes, size);
    if (wrote > 0 && fd >= 0 && fd < kTrackedFds)
        unsynced[fd] += static_cast<std::uint64_t>(wrote);
    return wrote;
}

extern "C" int close(int fd)
{
    static const auto realClose = real<int (*)(int)>("close");
    if (fd >= 0 && fd < kTrackedFds) {
        unsynced[fd] = 0;
        stalled[fd] = false;
    }
    return realClose(fd);
}

extern "C" int fsync(int fd)
{
    static const auto realFsync = real<int (*)(int)>("fsync");
    syncTakes(fd);
    return realFsync(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto realFdatasync = real<int (*)(int)>("fdatasync");
    syncTakes(fd);
    return realFdatasync(fd);
}
