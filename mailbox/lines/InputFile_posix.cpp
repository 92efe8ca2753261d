// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/lines/InputFile.h"

#include "mailbox/base/Errors.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace mailbox {

namespace {

std::int64_t nanoseconds(const struct timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileIdentity identityOf(const struct stat& st)
{
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                        static_cast<std::uint64_t>(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

} // namespace

InputFile::InputFile(const MailboxFile& mailbox) : name_(mailbox.given)
{
    // The kernel stamps changes with this clock's tick (or a finer time within it), so a change
    // after this moment gets a change time from this tick on.
    struct timespec opened {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &opened);
    // A name that led nowhere is opened as given, so that the system says why.
    const std::filesystem::path& path = mailbox.resolved.empty() ? mailbox.given : mailbox.resolved;
    // Non-blocking, so that a FIFO named by mistake cannot hang the window at open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw cannotOpen(name_, systemReason(errno));
    struct stat st {};
    std::string refusal;
    if (::fstat(fd, &st) != 0)
        refusal = systemReason(errno);
    else if (FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)} != mailbox.id)
        refusal = kChangedMeanwhile;
    else if (S_ISDIR(st.st_mode))
        refusal = systemReason(EISDIR);
    else if (!S_ISREG(st.st_mode))
        refusal = systemReason(EINVAL);
    else if (::fcntl(fd, F_SETFL, 0) != 0)
        refusal = systemReason(errno);
    if (!refusal.empty()) {
        ::close(fd);
        throw cannotOpen(name_, refusal);
    }
    identity_ = identityOf(st);
    settled_ = identity_.changedNs < nanoseconds(opened);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    handle_ = fd;
}

InputFile::~InputFile()
{
    close();
}

void InputFile::close()
{
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
    handle_ = -1;
}

std::size_t InputFile::read(char* into, std::size_t capacity)
{
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(handle_), into, capacity);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throw streamReadError();
    }
}

void InputFile::rewind()
{
    if (::lseek(static_cast<int>(handle_), 0, SEEK_SET) != 0)
        throw streamReadError();
}

bool currentIdentity(const std::filesystem::path& path, FileIdentity& identity)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    identity = identityOf(st);
    return true;
}

} // namespace mailbox
