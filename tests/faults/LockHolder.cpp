// SPDX-License-Identifier: GPL-3.0-or-later
#include "LockHolder.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Offsets and length stay zero from the value-initialization; a zero l_len covers the whole file
// from its start to any end, however the file grows.
struct flock wholeFileWriteLock()
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return lock;
}

// Runs in the forked child, which reports through exit status alone. _exit skips the atexit
// handlers and flushes it inherited from the test process.
[[noreturn]] void holdInChild(const std::filesystem::path& lockFile, LockHolder::Kind kind, int ready, int release)
{
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    struct flock lock = wholeFileWriteLock();
    const int command = kind == LockHolder::Kind::process ? F_SETLKW : F_OFD_SETLKW;
    // On failure the child exits without writing. Its end of ready then closes, so the parent's
    // read gets 0 and throws instead of hanging.
    if (fd < 0 || ::fcntl(fd, command, &lock) != 0)
        ::_exit(1);
    const char locked = 'L';
    if (::write(ready, &locked, 1) != 1)
        ::_exit(1);
    // Blocks until the parent closes its end of release, which makes read return 0.
    char ignored;
    while (::read(release, &ignored, 1) > 0) {
    }
    ::_exit(0);
}

} // namespace

// There are two pipes: ready carries one byte from child to parent, and release carries nothing
// from parent to child. Each side closes the ends it does not use, so that end-of-file can reach
// the other.
LockHolder::LockHolder(const std::filesystem::path& lockFile, Kind kind) : lockFile_(lockFile)
{
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    child_ = ::fork();
    if (child_ < 0)
        throw std::runtime_error("fork failed");
    if (child_ == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        holdInChild(lockFile, kind, ready[1], release[0]);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char locked = 0;
    // Returns once the child holds the lock or has died, so a constructed holder always already
    // holds it.
    const ssize_t got = ::read(ready[0], &locked, 1);
    ::close(ready[0]);
    if (got != 1) {
        ::close(release_);
        ::waitpid(child_, nullptr, 0);
        throw std::runtime_error("the lock holder could not lock " + lockFile.string());
    }
}

// The order matters: closing release first ends the child's read loop. Waiting first would block
// forever.
LockHolder::~LockHolder()
{
    ::close(release_);
    ::waitpid(child_, nullptr, 0);
}

bool LockHolder::holds() const
{
    // The probe is taken on a new descriptor that holds no lock itself, so any conflicting write
    // lock F_OFD_GETLK reports belongs to the child, whichever kind it took.
    const int fd = ::open(lockFile_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe = wholeFileWriteLock();
    const bool tested = ::fcntl(fd, F_OFD_GETLK, &probe) == 0;
    ::close(fd);
    // When nothing conflicts, l_type comes back as F_UNLCK.
    return tested && probe.l_type == F_WRLCK;
}
