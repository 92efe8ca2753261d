// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Errors.h"
#include "InputFile.h"
#include "TemporaryFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace mailbox {

/// The break written after every line.
inline constexpr std::string_view kLineEnd = "\r\n";

/// How far apart Thunderbird lets a mailbox's time and the time its summary stored be before it
/// reads the mailbox anew (its setting mail.db_timestamp_leeway, 4000 s by default).
inline constexpr std::int64_t kOneSecondNs = 1'000'000'000;
inline constexpr std::int64_t kMailClientTimeLeewayNs = 4000 * kOneSecondNs;

/// Writes a mailbox's new content beside it and puts it in the mailbox's place only when the
/// content is complete and on disk; until then, and on every failure, the mailbox stays as it
/// was. A symbolic link is followed: the file it points to is replaced and the link kept.
/// Other hard links of the mailbox keep the old content, so hard-link snapshots stay intact.
///
/// A new content as long as the old one but other than it is dated more than Thunderbird's
/// leeway after the old content, so that Thunderbird does not read it through the summary it
/// made of the old one.
///
/// Failures are held until commit(), which reports the first of them, so that an error of the
/// pass that produces the lines comes first, as it would if the file were written at the end.
class SafeRewrite {
public:
    /// Refuses, at commit(), when the file system has less than newSize bytes free, and what
    /// checkRewritable refuses; then no file is made, and nothing is written. The mailbox
    /// is put in place with the platform's file calls: the system's, unless a test passes others.
    SafeRewrite(const std::filesystem::path& mailbox, const FileIdentity& loaded, std::uintmax_t newSize,
                const FileCalls& calls = systemFileCalls());

    void write(std::string_view piece); ///< a line's bytes, or the next piece of them
    void endLine();                     ///< CR LF

    /// Closes the loaded mailbox, as Windows replaces no file that is still open, and puts the new
    /// content in its place. Throws cannotCreate or streamWriteError; the mailbox is unchanged
    /// then, unless the error says where its old and new contents are kept.
    /// loadedLines is the number of lines of the loaded mailbox, which tells, with its size,
    /// whether the new content differs from the old.
    void commit(InputFile& loaded, std::int64_t loadedLines);

private:
    void flushBuffer();
    void fail(Error error);

    std::filesystem::path mailbox_; ///< as the user named it, for the error texts
    std::filesystem::path target_;  ///< the file it resolves to
    FileIdentity loaded_;
    const FileCalls& calls_; ///< the caller's, which outlive the rewrite
    std::optional<Error> failure_;
    std::unique_ptr<TemporaryFile> temporary_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    std::uintmax_t written_ = 0; ///< bytes handed to the temporary file
    std::int64_t lines_ = 0;     ///< lines ended
};

/// Whether the mailbox's file system has newSize bytes free; true where that cannot be learned,
/// as the rewrite then meets the cause itself.
bool hasRoomFor(const std::filesystem::path& mailbox, std::uintmax_t newSize);

} // namespace mailbox
