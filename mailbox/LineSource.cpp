// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineSource.h"

#include "BlockSizes.h"
#include "Errors.h"
#include "LineBreaks.h"

#include <cstring>

namespace mailbox {

LineSource::LineSource(const std::filesystem::path& path, const ScannedFile& scanned)
    : path_(path), file_(path), buffer_(kReadBlock)
{
    if (scanned.lines >= 0 && scanned.identity == file_.identity()) {
        count_ = scanned.lines;
        return;
    }
    LineCounter counter;
    std::uint64_t bytes = 0;
    while (const std::size_t got = file_.read(buffer_.data(), buffer_.size())) {
        counter.add(std::string_view(buffer_.data(), got));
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
        const char* const base = buffer_.data();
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
        // A block full of one line's bytes: hand them out as a piece, or, where only the CR
        // that ends the line is in doubt, as the line's last piece.
        piece = {std::string_view(base, undecided ? end_ - 1 : end_), !inLine_, undecided};
        begin_ = end_;
        if (undecided) {
            pendingCr_ = true;
            endLine();
        } else {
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
        const char* const base = buffer_.data();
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
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, unread);
        begin_ = 0;
        end_ = unread;
    }
    if (end_ == buffer_.size())
        return false;
    const std::size_t got = file_.read(buffer_.data() + end_, buffer_.size() - end_);
    if (pendingCr_ && got > 0 && buffer_[end_] == '\n')
        begin_ = 1; // the LF of a CR LF whose CR ended the last block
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
