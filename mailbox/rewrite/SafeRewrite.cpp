// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/rewrite/SafeRewrite.h"

#include "mailbox/base/LongPath.h"
#include "mailbox/lines/BlockSizes.h"

#include <algorithm>
#include <cstring>

namespace mailbox {

bool hasRoomFor(const MailboxFile& mailbox, std::uintmax_t newSize)
{
    std::error_code error;
    const std::filesystem::space_info space = fileSystemSpace(mailbox.folder, error);
    return error || space.available >= newSize;
}

SafeRewrite::SafeRewrite(const MailboxFile& mailbox, const FileIdentity& loaded, std::uintmax_t newSize,
                         const FileCalls& calls, Heartbeat& heartbeat)
    : mailbox_(mailbox), loaded_(loaded), calls_(calls), heartbeat_(heartbeat)
{
    // The space check comes before any file is made. A refusal is only held in failure_, leaving
    // temporary_ null and buffer_ empty, and commit() reports it.
    if (!hasRoomFor(mailbox_, newSize)) {
        fail(notEnoughSpace(mailbox_.given));
        return;
    }
    try {
        temporary_ = std::make_unique<TemporaryFile>(mailbox_, calls_);
    } catch (Error& created) {
        fail(std::move(created));
        return;
    }
    buffer_.resize(kWriteBuffer);
}

void SafeRewrite::write(std::string_view piece)
{
    // Once a failure is held, later pieces are dropped unwritten. This also keeps an empty buffer_
    // (after a failed constructor) from reaching flushBuffer.
    while (!failure_ && !piece.empty()) {
        // A full buffer is flushed before more is copied. For example, a 10-byte piece with 4
        // bytes of room copies 4, flushes, then copies the other 6.
        if (used_ == buffer_.size()) {
            flushBuffer();
            continue;
        }
        const std::size_t taken = std::min(piece.size(), buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, piece.data(), taken);
        used_ += taken;
        piece.remove_prefix(taken);
    }
}

void SafeRewrite::endLine()
{
    write(kLineEnd);
    ++lines_;
}

void SafeRewrite::flushBuffer()
{
    if (!temporary_->write(buffer_.data(), used_))
        fail(streamWriteError());
    // This is counted even when the write failed; that failure surfaces at commit() instead.
    written_ += used_;
    used_ = 0;
    heartbeat_.heartbeat();
}

void SafeRewrite::fail(Error error)
{
    // Only the first error is kept, so the earliest cause is the one reported.
    if (!failure_)
        failure_ = std::move(error);
}

void SafeRewrite::commit(InputFile& loaded, const std::function<void()>& beforeReplacing)
{
    try {
        // This is skipped after a failure because temporary_ may be null.
        if (!failure_)
            flushBuffer();
        if (failure_)
            throw *failure_;
        if (modifiedNs_)
            temporary_->setModified(*modifiedNs_);
        // The sync and the replacement can each take seconds on a slow disk or a busy file.
        whileBeating(heartbeat_, [this] { temporary_->finish(); });
        beforeReplacing();
        // After the last check, which reads the mail client's files and can take a while, so that
        // a change made meanwhile is seen.
        FileIdentity now;
        if (!currentIdentity(mailbox_.resolved, now) || now != loaded_)
            throw cannotCreate(mailbox_.given, kChangedMeanwhile);
        loaded.close();
        whileBeating(heartbeat_, [this] { temporary_->replaceTarget(calls_); });
    } catch (...) {
        // Destroying the temporary file unlinks it unless replaceTarget already cleared its path.
        temporary_.reset();
        throw;
    }
}

} // namespace mailbox
