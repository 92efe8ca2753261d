/*
 * Builds a mailbox's new content in a hidden temporary file beside the file the path resolves to,
 * and renames it over that file only after flushing, syncing and closing succeed. Construction
 * resolves the path, checks free space, creates the file and copies owner, group, mode bits and
 * extended attributes; append gathers each line and its CR LF in a buffer; commit finishes the
 * file and replaces the mailbox. The first failure is held in failure_, later steps skip their
 * work, and commit throws it after removing the temporary file.
 */
#include "SafeRewrite.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace mailbox {

namespace {

// 4 MiB: lines gather here and reach the file in few write calls; a single longer line enlarges
// the buffer.
constexpr std::size_t kBufferSize = std::size_t{4} << 20;
constexpr std::string_view kLineEnd = "\r\n";

/// Copies the extended attributes (ACLs among them) that the process may set.
void copyExtendedAttributes(const char* from, int toFd)
{
    // Called first with no buffer, listxattr returns the size the name list needs; a failure or an
    // empty list copies nothing.
    const ssize_t listSize = ::listxattr(from, nullptr, 0);
    if (listSize <= 0)
        return;
    std::vector<char> names(static_cast<std::size_t>(listSize));
    const ssize_t got = ::listxattr(from, names.data(), names.size());
    // The list holds NUL-terminated names back to back, so each step skips one name and its
    // terminator.
    for (ssize_t at = 0; at < got; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
        const char* name = names.data() + at;
        const ssize_t valueSize = ::getxattr(from, name, nullptr, 0);
        if (valueSize < 0)
            continue;
        std::vector<char> value(static_cast<std::size_t>(valueSize));
        const ssize_t read = ::getxattr(from, name, value.data(), value.size());
        if (read >= 0)
            ::fsetxattr(toFd, name, value.data(), static_cast<std::size_t>(read), 0);
    }
}

// Returns 0 or the errno; a rename is on disk only once its directory has been synced.
int syncDirectory(const std::filesystem::path& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

} // namespace

SafeRewrite::SafeRewrite(const std::filesystem::path& mailbox, const FileIdentity& loaded, std::int64_t lineCount)
    : mailbox_(mailbox), loaded_(loaded)
{
    std::error_code error;
    target_ = std::filesystem::canonical(mailbox, error);
    if (error) {
        fail(cannotCreate(mailbox_, systemReason(error.value())));
        return;
    }
    createTemporary(lineCount);
}

SafeRewrite::~SafeRewrite()
{
    discardTemporary();
}

void SafeRewrite::createTemporary(std::int64_t lineCount)
{
    const std::filesystem::path directory = target_.parent_path();
    struct statvfs space {};
    // Each line may gain a byte when its break becomes CR LF, so a 1000-byte file of 10 lines
    // needs 1010 bytes; where statvfs fails, the check is skipped.
    const auto needed = loaded_.size + static_cast<std::uint64_t>(lineCount);
    if (::statvfs(directory.c_str(), &space) == 0 &&
        static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize < needed) {
        fail(cannotCreate(mailbox_, "Not enough free space"));
        return;
    }

    // A hidden name in the target's own directory keeps the later rename within one file system;
    // mkostemp replaces the six X's in place.
    std::string name = (directory / ("." + target_.filename().native() + ".quillmere-XXXXXX")).native();
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        fail(cannotCreate(mailbox_, systemReason(errno)));
        return;
    }
    temporary_ = std::move(name);

    struct stat original {};
    if (::stat(target_.c_str(), &original) == 0) {
        // Owner and group only where the process may set them; the bits after, as chown clears set-id bits.
        if (::fchown(fd_, original.st_uid, original.st_gid) != 0 && errno != EPERM)
            return fail(cannotCreate(mailbox_, systemReason(errno)));
        // 07777 keeps the permission, set-id and sticky bits and drops the file-type bits.
        if (::fchmod(fd_, original.st_mode & 07777) != 0)
            return fail(cannotCreate(mailbox_, systemReason(errno)));
    }
    copyExtendedAttributes(target_.c_str(), fd_);
    buffer_.resize(kBufferSize);
}

void SafeRewrite::append(std::string_view line)
{
    if (failure_)
        return;
    // Where the line and its break do not fit, the buffer is written out first; a line longer than
    // the whole buffer then grows it to fit exactly.
    if (used_ + line.size() + kLineEnd.size() > buffer_.size()) {
        flushBuffer();
        if (failure_)
            return;
        if (line.size() + kLineEnd.size() > buffer_.size())
            buffer_.resize(line.size() + kLineEnd.size());
    }
    std::memcpy(buffer_.data() + used_, line.data(), line.size());
    used_ += line.size();
    std::memcpy(buffer_.data() + used_, kLineEnd.data(), kLineEnd.size());
    used_ += kLineEnd.size();
}

void SafeRewrite::flushBuffer()
{
    const char* from = buffer_.data();
    std::size_t left = used_;
    used_ = 0;
    while (left > 0) {
        const ssize_t wrote = ::write(fd_, from, left);
        // An interrupted write is retried, and a short one continues from the first byte not
        // taken.
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return fail(streamWriteError());
        from += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
}

// Keeps only the first failure, the one commit throws.
void SafeRewrite::fail(Error error)
{
    if (!failure_)
        failure_ = std::move(error);
}

void SafeRewrite::commit()
{
    if (!failure_)
        flushBuffer();
    // The data must be on disk before the rename, or a crash could leave the mailbox's name on
    // incomplete content.
    if (!failure_ && ::fsync(fd_) != 0)
        fail(cannotCreate(mailbox_, systemReason(errno)));
    if (!failure_) {
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0)
            fail(cannotCreate(mailbox_, systemReason(errno)));
    }
    if (!failure_)
        replaceMailbox();
    if (failure_) {
        discardTemporary();
        throw *failure_;
    }
}

void SafeRewrite::replaceMailbox()
{
    FileIdentity now;
    // A mailbox that is gone, or whose identity differs from the one loaded, is not replaced.
    if (!currentIdentity(target_, now) || now != loaded_)
        return fail(cannotCreate(mailbox_, "The mailbox was changed by another program while it was processed"));

    // A second name for the old content lets a failed directory sync put it back.
    const std::string previous = temporary_ + ".old";
    // Where the link fails, the replace still goes ahead, only without a way back after a failed
    // directory sync.
    const bool kept = ::link(target_.c_str(), previous.c_str()) == 0;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int reason = errno;
        if (kept)
            ::unlink(previous.c_str());
        return fail(cannotCreate(mailbox_, systemReason(reason)));
    }
    // After the rename the temporary name no longer exists, so discardTemporary must not unlink
    // it.
    temporary_.clear();
    if (const int reason = syncDirectory(target_.parent_path()); reason != 0) {
        if (kept)
            ::rename(previous.c_str(), target_.c_str());
        return fail(cannotCreate(mailbox_, systemReason(reason)));
    }
    if (kept)
        ::unlink(previous.c_str());
}

void SafeRewrite::discardTemporary()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

} // namespace mailbox
