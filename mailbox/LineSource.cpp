// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineSource.h"

#include "Errors.h"
#include "LineBreaks.h"
#include "ProfileLock.h"

#include <cstring>

namespace mailbox {

namespace {

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// Tiny blocks, so that the fuzzer's short inputs cross block ends and outgrow the buffer.
constexpr std::size_t kBlockSize = 64;
#else
constexpr std::size_t kBlockSize = std::size_t{1} << 20;
#endif

/// The file whose lines were counted last, and their count, so that Execute! after List need
/// not count again.
struct CountedFile {
    FileIdentity identity;
    std::int64_t lines = -1; ///< -1 while no settled file has been counted
};
CountedFile lastCounted;

} // namespace

LineSource::LineSource(const std::filesystem::path& path) : file_(path), buffer_(kBlockSize)
{
    if (mailClientRunning(path))
        throw cannotOpen(path, kMailClientRunning);
    if (file_.settled() && lastCounted.lines >= 0 && lastCounted.identity == file_.identity()) {
        count_ = lastCounted.lines;
        return;
    }
    LineCounter counter;
    while (const std::size_t got = file_.read(buffer_.data(), buffer_.size()))
        counter.add(std::string_view(buffer_.data(), got));
    count_ = counter.lines();
    file_.rewind();
    if (file_.settled())
        lastCounted = CountedFile{file_.identity(), count_};
}

bool LineSource::next(std::string_view& line)
{
    for (;;) {
        const char* const base = buffer_.data();
        const char* const from = base + begin_ + searched_;
        const char* const stop = base + end_;
        const char* const brk = findBreak(from, stop);
        // A CR as the last byte read may be the first half of CR LF: read on before deciding.
        const bool undecided = brk != stop && *brk == '\r' && brk + 1 == stop && !atEnd_;
        if (brk != stop && !undecided) {
            line = std::string_view(base + begin_, static_cast<std::size_t>(brk - (base + begin_)));
            const bool crlf = *brk == '\r' && brk + 1 != stop && brk[1] == '\n';
            begin_ = static_cast<std::size_t>(brk - base) + (crlf ? 2 : 1);
            searched_ = 0;
            return true;
        }
        searched_ = static_cast<std::size_t>(brk - (base + begin_));
        if (atEnd_) {
            if (begin_ == end_)
                return false;
            line = std::string_view(base + begin_, end_ - begin_);
            begin_ = end_;
            searched_ = 0;
            return true;
        }
        refill();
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
        begin_ = static_cast<std::size_t>(run.end - base);
        if (run.marked || skipped == most)
            return skipped;
        if (atEnd_) {
            if (begin_ < end_) { // the last line, without a break
                ++skipped;
                begin_ = end_;
            }
            return skipped;
        }
        refill();
    }
}

void LineSource::restart()
{
    file_.rewind();
    begin_ = end_ = searched_ = 0;
    atEnd_ = false;
}

void LineSource::refill()
{
    const std::size_t unread = end_ - begin_;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, unread);
        begin_ = 0;
        end_ = unread;
    }
    // A line longer than the buffer grows it.
    if (end_ + kBlockSize / 2 > buffer_.size())
        buffer_.resize(buffer_.size() * 2);
    const std::size_t got = file_.read(buffer_.data() + end_, buffer_.size() - end_);
    end_ += got;
    atEnd_ = got == 0;
}

} // namespace mailbox
