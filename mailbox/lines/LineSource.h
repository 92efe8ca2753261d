// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/base/Heartbeat.h"
#include "mailbox/lines/InputFile.h"
#include "mailbox/lines/LineBreaks.h"
#include "mailbox/lines/ScannedFile.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace mailbox {

/// A line without its break or, for a line longer than kReadBlock, one of its pieces: a block
/// each but the last.
struct LinePiece {
    std::string_view bytes;
    bool first = true; ///< begins its line
    bool last = true;  ///< ends its line
};

/// The mailbox's lines, streamed: read once to count them, then again in fixed blocks, so that
/// memory stays bounded whatever the lines' length. A pass that meets more lines or bytes than
/// counted, or fewer, throws cannotOpen with kChangedMeanwhile.
class LineSource {
public:
    /// Counts the lines of the opened file, unless `scanned` holds the count of this very file;
    /// beats at every block read. The file outlives the source.
    explicit LineSource(InputFile& file, const ScannedFile& scanned = {}, Heartbeat& heartbeat = noHeartbeat());

    std::int64_t count() const { return count_; }
    const FileIdentity& identity() const { return file_.identity(); }
    /// The identity and the count, for a later command to reuse; no count where the file may
    /// still change within its time stamps' tick.
    ScannedFile scanned() const;

    /// The next piece of the current line, or the first of the next line; valid until the next
    /// call. False after the last line.
    bool next(LinePiece& piece);
    /// Passes over up to `most` lines, stopping before the first marked one, or before a line
    /// that does not fit in a block; returns how many it passed. Only between lines.
    std::int64_t skipUnmarked(const LineMarks& marks, std::int64_t most);
    /// For another pass over the same file.
    void restart();

private:
    /// What a refill did: read more bytes, found a block's worth unread (so read none), or
    /// found the end of the file.
    enum class Refill { Read, Full, End };

    /// Keeps the unread bytes and reads more after them, at an aligned address. The one keeper
    /// of the window's rule: a CR is never its last byte but at the end of the file, so that
    /// whether an LF follows is always known.
    Refill refill();
    std::size_t readBlock(char* into, std::size_t capacity); ///< the one place that reads the file
    /// Hands out the next `length` bytes as a piece, `last` where its line ends there, and
    /// counts the line it ends.
    void handOut(LinePiece& piece, std::size_t length, bool last);
    void deliver(std::int64_t lines); ///< counts lines handed out; throws where there are more than counted
    [[noreturn]] void changedMeanwhile() const;

    InputFile& file_;
    Heartbeat& heartbeat_;
    const LineBreakForm& breaks_;
    std::int64_t count_ = 0;
    std::int64_t delivered_ = 0;  ///< lines handed out in this pass
    std::uint64_t bytesRead_ = 0; ///< in this pass
    struct FreeAligned {
        void operator()(char* bytes) const;
    };
    std::unique_ptr<char, FreeAligned> buffer_; ///< a block and the alignment's room before it
    std::size_t begin_ = 0;                     ///< first unread byte
    std::size_t end_ = 0;                       ///< end of the window: one past the last byte read, or the CR held back
    std::size_t read_ = 0;                      ///< one past the last byte read
    std::size_t searched_ = 0;                  ///< bytes from begin_ known to hold no break
    bool atEnd_ = false;
    bool inLine_ = false; ///< pieces of the current line were handed out, its last one not yet
};

} // namespace mailbox
