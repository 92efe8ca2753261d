// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InputFile.h"
#include "LineBreaks.h"
#include "ScannedFile.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace mailbox {

/// The mailbox as a list of lines, streamed: the file is read once to count its lines and
/// then once more line by line, in blocks, so that memory stays bounded by the longest line.
/// A pass that meets more lines or bytes than were counted, or fewer, throws cannotOpen with
/// kChangedMeanwhile: another program changed the file meanwhile.
class LineSource {
public:
    /// Opens the file and counts its lines, unless `scanned` holds the count of this very file.
    /// Throws cannotOpen.
    explicit LineSource(const std::filesystem::path& path, const ScannedFile& scanned = {});

    std::int64_t count() const { return count_; }
    const FileIdentity& identity() const { return file_.identity(); }
    /// The identity and the count, for a later command to reuse; no count where the file may
    /// still change within its time stamps' tick.
    ScannedFile scanned() const;
    InputFile& file() { return file_; }

    /// The next line without its break, valid until the next call; false after the last line.
    bool next(std::string_view& line);
    /// Passes over up to `most` lines, stopping before the first marked one; returns how many
    /// it passed.
    std::int64_t skipUnmarked(const LineMarks& marks, std::int64_t most);
    /// Goes back to the first line, for another pass over the same file.
    void restart();

private:
    void refill();                    ///< keeps the unread bytes and reads more after them, or marks the end
    void deliver(std::int64_t lines); ///< counts lines handed out; throws where there are more than counted
    [[noreturn]] void changedMeanwhile() const;

    std::filesystem::path path_;
    InputFile file_;
    std::int64_t count_ = 0;
    std::int64_t delivered_ = 0;  ///< lines handed out in this pass
    std::uint64_t bytesRead_ = 0; ///< in this pass
    std::vector<char> buffer_;
    std::size_t begin_ = 0;    ///< first unread byte
    std::size_t end_ = 0;      ///< one past the last byte read
    std::size_t searched_ = 0; ///< bytes from begin_ known to hold no break
    bool atEnd_ = false;
};

} // namespace mailbox
