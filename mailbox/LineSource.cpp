// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineSource.h"

#include "BlockSizes.h"
#include "Errors.h"
#include "LineBreaks.h"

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

LineSource::LineSource(const std::filesystem::path& path, const ScannedFile& scanned, Heartbeat& heartbeat)
    : path_(path), heartbeat_(heartbeat), file_(path),
      buffer_(static_cast<char*>(::operator new[](kCapacity, std::align_val_t{kReadAlignment})))
{
    if (scanned.lines >= 0 && scanned.identity == file_.identity()) {
        count_ = scanned.lines;
        return;
    }
    LineCounter counter;
    std::uint64_t bytes = 0;
    while (const std::size_t got = file_.read(buffer_.get(), kReadBlock)) {
        heartbeat_.heartbeat();
        counter.add(std::string_view(buffer_.get(), got));
        bytes += got;
    }
    if (bytes != file_.identity().size)
        changedMeanwhile();
    count_ = counter.lines();
    file_.rewind();
}

ScannedFile LineSource::scanned() const
{
    return file_.settled() ? ScannedFile{file_.identity(), count_} : ScannedFile{file_.identity(), -1};
}

bool LineSource::next(LinePiece& piece)
{
    for (;;) {
        const char* const base = buffer_.get();
        const char* const from = base + begin_ + searched_;
        const char* const stop = base + end_;
        const char* const brk = findBreak(from, stop);
        // A CR as the last byte read may be the first half of CR LF: read on before deciding.
        const bool undecided = brk != stop && *brk == '\r' && brk + 1 == stop && !atEnd_;
        if (brk != stop && !undecided) {
            piece = {std::string_view(base + begin_, static_cast<std::size_t>(brk - (base + begin_))), !inLine_, true};
            const bool crlf = *brk == '\r' && brk + 1 != stop && brk[1] == '\n';
            begin_ = static_cast<std::size_t>(brk - base) + (crlf ? 2 : 1);
            endLine();
            return true;
        }
        searched_ = static_cast<std::size_t>(brk - (base + begin_));
        if (atEnd_) {
            if (begin_ == end_ && !inLine_) {
                if (delivered_ != count_)
                    changedMeanwhile();
                return false;
            }
            // The last line, without a break.
            piece = {std::string_view(base + begin_, end_ - begin_), !inLine_, true};
            begin_ = end_;
            endLine();
            return true;
        }
        if (refill())
            continue;
        // A block's worth of one line's bytes is waiting: hand out a block of them as a piece, or,
        // where they are a block and the CR that ends the line, whose LF may follow, the line's
        // last piece.
        if (undecided && end_ - begin_ == kReadBlock) {
            piece = {std::string_view(base + begin_, kReadBlock - 1), !inLine_, true};
            begin_ = end_;
            pendingCr_ = true;
            endLine();
        } else {
            piece = {std::string_view(base + begin_, kReadBlock), !inLine_, false};
            begin_ += kReadBlock;
            inLine_ = true;
            searched_ = 0;
        }
        return true;
    }
}

std::int64_t LineSource::skipUnmarked(const LineMarks& marks, std::int64_t most)
{
    std::int64_t skipped = 0;
    searched_ = 0;
    for (;;) {
        const char* const base = buffer_.get();
        // A CR as the last byte read may be the first half of CR LF: it waits for the next block.
        std::size_t stop = end_;
        if (!atEnd_ && stop > begin_ && base[stop - 1] == '\r')
            --stop;
        const LineRun run = runUntilMarked(base + begin_, base + stop, marks, most - skipped);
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
        if (!refill()) // the line goes on beyond the block: next() hands it out in pieces
            return skipped;
    }
}

void LineSource::restart()
{
    file_.rewind();
    begin_ = end_ = searched_ = 0;
    atEnd_ = inLine_ = pendingCr_ = false;
    delivered_ = 0;
    bytesRead_ = 0;
}

bool LineSource::refill()
{
    const std::size_t unread = end_ - begin_;
    if (unread >= kReadBlock)
        return false;
    // The unread bytes go just before an aligned address, where the read goes on.
    const std::size_t readAt = alignedUp(unread);
    if (begin_ != readAt - unread)
        std::memmove(buffer_.get() + readAt - unread, buffer_.get() + begin_, unread);
    begin_ = readAt - unread;
    end_ = readAt;
    const std::size_t got = file_.read(buffer_.get() + end_, kCapacity - end_);
    heartbeat_.heartbeat();
    if (pendingCr_ && got > 0 && buffer_.get()[end_] == '\n')
        ++begin_; // the LF of a CR LF whose CR ended the last piece
    pendingCr_ = false;
    end_ += got;
    bytesRead_ += got;
    atEnd_ = got == 0;
    // More bytes than at the start, or fewer at the end: the lines are no longer those counted.
    if (bytesRead_ > file_.identity().size || (atEnd_ && bytesRead_ != file_.identity().size))
        changedMeanwhile();
    return true;
}

void LineSource::endLine()
{
    inLine_ = false;
    searched_ = 0;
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
    throw cannotOpen(path_, kChangedMeanwhile);
}

} // namespace mailbox
