// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/rewrite/TemporaryFile.h"

#include "mailbox/base/Errors.h"
#include "mailbox/rewrite/KeptMetadata_posix.h"
#include "mailbox/rewrite/LeftoverNames.h"
#include "mailbox/rewrite/StaleLeftovers.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace mailbox {

namespace {

int syncDirectory(const std::filesystem::path& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

/// A time after 1970 in nanoseconds as the file calls take it. The nanoseconds within its second
/// fit the field, a 32-bit long on 32-bit systems.
struct timespec timespecOf(std::int64_t ns)
{
    constexpr std::int64_t kSecondNs = 1'000'000'000;
    struct timespec time {};
    time.tv_sec = static_cast<std::time_t>(ns / kSecondNs);
    time.tv_nsec = static_cast<decltype(time.tv_nsec)>(ns % kSecondNs);
    return time;
}

/// Clears the old content's name that the replacement has just unlinked, and any stale leftover of
/// an earlier rewrite, from the disk: until the directory is synced again a power cut can bring
/// back a hidden file holding the whole old mailbox. The new content is on disk already, so a
/// failure here changes nothing the user asked for and is not reported.
void forgetOldContent(const std::filesystem::path& target, const std::filesystem::path& folder)
{
    removeStaleLeftovers(target, kStaleLeftoverAge);
    syncDirectory(folder);
}

/// Gives the old content under `oldName` its kept name where it can; returns where it is then.
std::filesystem::path keepOldContent(const std::filesystem::path& oldName, const std::filesystem::path& temporary)
{
    const std::filesystem::path kept = keptName(temporary);
    return ::rename(oldName.c_str(), kept.c_str()) == 0 ? kept : oldName;
}

/// The reason of a failure that left the new content under the mailbox's name, and where each
/// content is; without oldContent, the old content has no name left.
std::string withContentsWhere(int reason, const std::filesystem::path& target, const std::filesystem::path* oldContent)
{
    std::string text = systemReason(reason);
    if (oldContent != nullptr)
        text += bothContentsKept(*oldContent, target);
    else
        text += "; the new content is in \"" + fullPathText(target) + "\" and the old content is not kept";
    return text;
}

} // namespace

/// The POSIX rewrite calls the system directly; its tests make those calls fail with strace.
struct FileCalls {};

const FileCalls& systemFileCalls()
{
    static const FileCalls none{};
    return none;
}

TemporaryFile::TemporaryFile(const MailboxFile& mailbox, const FileCalls&)
    : target_(mailbox.resolved), folder_(mailbox.folder), shownAs_(mailbox.given)
{
    std::string name = temporaryPattern(target_).native();
    const std::string pattern = name; // the folder refused it, not the mailbox: named so
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        throw cannotCreate(pattern, systemReason(errno));
    try {
        keepMetadata(fd, target_, shownAs_);
    } catch (...) {
        ::close(fd);
        ::unlink(name.c_str());
        throw;
    }
    handle_ = fd;
    path_ = name;
}

TemporaryFile::~TemporaryFile()
{
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
    if (!path_.empty())
        ::unlink(path_.c_str());
}

bool TemporaryFile::write(const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t wrote = ::write(static_cast<int>(handle_), bytes, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return true;
}

void TemporaryFile::setModified(std::int64_t modifiedNs)
{
    // At worst the mail client reads the folder through its old summary, as it would without
    // this; the content is whole either way, so a file system without settable times is no error.
    const int fd = static_cast<int>(handle_);
    const struct timespec times[2] = {{0, UTIME_OMIT}, timespecOf(modifiedNs)};
    ::futimens(fd, times);
}

void TemporaryFile::finish()
{
    const int fd = static_cast<int>(handle_);
    keepAfterWriting(fd, target_, shownAs_);
    if (::fsync(fd) != 0)
        throw cannotCreate(shownAs_, systemReason(errno));
    handle_ = -1;
    if (::close(fd) != 0)
        throw cannotCreate(shownAs_, systemReason(errno));
}

void TemporaryFile::replaceTarget(const FileCalls&)
{
    // Exchanging the names keeps the old content under the temporary name until the exchange is on
    // disk, so that a failed directory sync can put it back; it makes no further name, which a
    // directory of another user's might not let the process remove again.
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
        if (const int reason = syncDirectory(folder_); reason != 0) {
            if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0)
                throw cannotCreate(shownAs_, systemReason(reason));
            // The way back failed too: the new content stays in the mailbox, the old one beside it.
            const std::filesystem::path old = keepOldContent(path_, path_);
            path_.clear();
            throw cannotCreate(shownAs_, withContentsWhere(reason, target_, &old));
        }
        ::unlink(path_.c_str());
        path_.clear();
        forgetOldContent(target_, folder_);
        return;
    }
    if (errno != EINVAL && errno != ENOSYS)
        throw cannotCreate(shownAs_, systemReason(errno));

    // Where the file system cannot exchange names, a second name for the old content does the same.
    const std::filesystem::path temporary = path_;
    const std::filesystem::path previous = oldContentName(temporary);
    const bool kept = ::link(target_.c_str(), previous.c_str()) == 0;
    if (::rename(path_.c_str(), target_.c_str()) != 0) {
        const int reason = errno;
        if (kept)
            ::unlink(previous.c_str());
        throw cannotCreate(shownAs_, systemReason(reason));
    }
    path_.clear();
    if (const int reason = syncDirectory(folder_); reason != 0) {
        if (kept && ::rename(previous.c_str(), target_.c_str()) == 0)
            throw cannotCreate(shownAs_, systemReason(reason));
        // The new content stays in the mailbox; the old one beside it, where it had a second name.
        if (!kept)
            throw cannotCreate(shownAs_, withContentsWhere(reason, target_, nullptr));
        const std::filesystem::path old = keepOldContent(previous, temporary);
        throw cannotCreate(shownAs_, withContentsWhere(reason, target_, &old));
    }
    if (kept)
        ::unlink(previous.c_str());
    forgetOldContent(target_, folder_);
}

} // namespace mailbox
