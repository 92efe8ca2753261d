// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InputFile.h"
#include "LineBreaks.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace mailbox {

/// The mailbox as a list of lines, streamed: the file is read once to count its lines and
/// then once more line by line, in blocks, so that memory stays bounded by the longest line.
class LineSource {
public:
    explicit LineSource(const std::filesystem::path& path); ///< opens and counts; throws cannotOpen

    std::int64_t count() const { return count_; }
    const FileIdentity& identity() const { return file_.identity(); }

    /// The next line without its break, valid until the next call; false after the last line.
    bool next(std::string_view& line);
    /// Passes over up to `most` lines, stopping before the first marked one; returns how many
    /// it passed.
    std::int64_t skipUnmarked(const LineMarks& marks, std::int64_t most);
    /// Closes the file where the platform cannot replace an open file; the source reads nothing more.
    void closeBeforeReplacement() { file_.closeBeforeReplacement(); }
    /// Closes the file once a rewrite has replaced it, without waiting for the system to free
    /// the old content; the source reads nothing more.
    void closeReplaced() { file_.closeWithoutWaiting(); }
    /// Goes back to the first line, for another pass over the same file.
    void restart();

private:
    void refill(); ///< keeps the unread bytes and reads more after them, or marks the end

    InputFile file_;
    std::int64_t count_ = 0;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;    ///< first unread byte
    std::size_t end_ = 0;      ///< one past the last byte read
    std::size_t searched_ = 0; ///< bytes from begin_ known to hold no break
    bool atEnd_ = false;
};

} // namespace mailbox
