// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/lines/LineSource.h"

#include "mailbox/base/Errors.h"
#include "mailbox/lines/BlockSizes.h"
#include "mailbox/lines/LineBreaks.h"

#include <cstring>
#include <new>

namespace mailbox {

namespace {

/// Room for a block after the unread bytes that are moved to just before an aligned address.
constexpr std::size_t kCapacity = kReadBlock + kReadAlignment;
static_assert(kReadBlock % kReadAlignment == 0);

std::size_t alignedUp(std::size_t offset)
{
    return (offset + kReadAlignment - 1) / kReadAlignment * kReadAlignment;
}

} // namespace

void LineSource::FreeAligned::operator()(char* bytes) const
{
    ::operator delete[](bytes, std::align_val_t{kReadAlignment});
}

LineSource::LineSource(InputFile& file, const ScannedFile& scanned, Heartbeat& heartbeat)
    : file_(file), heartbeat_(heartbeat), breaks_(lineBreaks()),
      buffer_(static_cast<char*>(::operator new[](kCapacity, std::align_val_t{kReadAlignment})))
{
    if (scanned.lines >= 0 && scanned.identity == file_.identity()) {
        count_ = scanned.lines;
        return;
    }
    std::int64_t breaks = 0;
    char last = '\n'; // as before any byte, so that an empty file has no line
    for (Refill got = Refill::Read; got != Refill::End;) {
        got = refill();
        if (begin_ == end_)
            continue;
        breaks += breaks_.countBreaks(buffer_.get() + begin_, buffer_.get() + end_);
        last = buffer_.get()[end_ - 1];
        begin_ = end_;
    }
    count_ = breaks + (isBreakByte(last) ? 0 : 1); // the text after the last break is a line
    restart();
}

ScannedFile LineSource::scanned() const
{
    return file_.settled() ? ScannedFile{file_.identity(), count_} : ScannedFile{file_.identity(), -1};
}

bool LineSource::next(LinePiece& piece)
{
    for (;;) {
        const char* const window = buffer_.get() + begin_;
        const char* const end = buffer_.get() + end_;
        if (const char* const brk = breaks_.findBreak(window + searched_, end); brk != end) {
            handOut(piece, static_cast<std::size_t>(brk - window), true);
            begin_ += endsBreak(brk, end) ? 1U : 2U;
            return true;
        }
        searched_ = end_ - begin_;
        if (atEnd_) {
            if (begin_ == end_ && !inLine_) {
                if (delivered_ != count_)
                    changedMeanwhile();
                return false;
            }
            handOut(piece, end_ - begin_, true); // the last line, without a break
            return true;
        }
        if (refill() == Refill::Full) { // a block of one line's bytes
            handOut(piece, kReadBlock, false);
            return true;
        }
    }
}

std::int64_t LineSource::skipUnmarked(const LineMarks& marks, std::int64_t most)
{
    std::int64_t skipped = 0;
    searched_ = 0;
    for (;;) {
        const char* const base = buffer_.get();
        const LineRun run = breaks_.runUntilMarked(base + begin_, base + end_, marks, most - skipped);
        skipped += run.lines;
        deliver(run.lines);
        begin_ = static_cast<std::size_t>(run.end - base);
        if (run.marked || skipped == most)
            return skipped;
        if (atEnd_) {
            if (begin_ < end_) { // the last line, without a break
                ++skipped;
                deliver(1);
                begin_ = end_;
            }
            return skipped;
        }
        if (refill() == Refill::Full) // the line goes on beyond the block: next() hands it out in pieces
            return skipped;
    }
}

void LineSource::restart()
{
    file_.rewind();
    begin_ = end_ = read_ = searched_ = 0;
    atEnd_ = inLine_ = false;
    delivered_ = 0;
    bytesRead_ = 0;
}

LineSource::Refill LineSource::refill()
{
    if (end_ - begin_ >= kReadBlock)
        return Refill::Full;
    // The unread bytes, a CR held back among them, go just before an aligned address, where the
    // read goes on.
    char* const base = buffer_.get();
    const std::size_t unread = read_ - begin_;
    const std::size_t readAt = alignedUp(unread);
    if (begin_ != readAt - unread)
        std::memmove(base + readAt - unread, base + begin_, unread);
    begin_ = readAt - unread;
    const std::size_t got = readBlock(base + readAt, kCapacity - readAt);
    read_ = readAt + got;
    atEnd_ = got == 0;
    // A CR may be the first half of a CR LF: held back until the next read tells.
    end_ = !atEnd_ && base[read_ - 1] == '\r' ? read_ - 1 : read_;
    return atEnd_ ? Refill::End : Refill::Read;
}

std::size_t LineSource::readBlock(char* into, std::size_t capacity)
{
    const std::size_t got = file_.read(into, capacity);
    heartbeat_.heartbeat();
    bytesRead_ += got;
    // More bytes than at the start, or fewer at the end: the lines are no longer those counted.
    if (bytesRead_ > file_.identity().size || (got == 0 && bytesRead_ != file_.identity().size))
        changedMeanwhile();
    return got;
}

void LineSource::handOut(LinePiece& piece, std::size_t length, bool last)
{
    piece = {std::string_view(buffer_.get() + begin_, length), !inLine_, last};
    begin_ += length;
    inLine_ = !last;
    searched_ = last ? 0 : searched_ - length;
    if (last)
        deliver(1);
}

void LineSource::deliver(std::int64_t lines)
{
    delivered_ += lines;
    if (delivered_ > count_)
        changedMeanwhile();
}

void LineSource::changedMeanwhile() const
{
    throw cannotOpen(file_.name(), kChangedMeanwhile);
}

} // namespace mailbox
