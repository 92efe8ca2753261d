// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/base/Errors.h"
#include "mailbox/base/Heartbeat.h"
#include "mailbox/base/MailboxFile.h"
#include "mailbox/lines/InputFile.h"
#include "mailbox/rewrite/TemporaryFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace mailbox {

/// The break written after every line.
inline constexpr std::string_view kLineEnd = "\r\n";

/// Writes a mailbox's new content beside it and puts it in the mailbox's place only when the
/// content is complete and on disk; until then, and on every failure, the mailbox stays as it
/// was. A symbolic link is followed: the file it points to is replaced and the link kept.
/// Other hard links of the mailbox keep the old content, so hard-link snapshots stay intact.
///
/// Failures that arise while saving are held until commit(), which reports the first of them, so
/// that an error of the pass that produces the lines comes first, as it would if the file were
/// written at the end. What the file and its folder alone refuse (checkRewritable) is not of
/// them: the command asks that before it reads the mailbox.
class SafeRewrite {
public:
    /// Works on the mailbox as located, a file that was opened and read (loaded). Refuses, at
    /// commit(), when the file system has less than newSize bytes free; then no file is made, and
    /// nothing is written. Beats at every write and through the sync and the replacement.
    SafeRewrite(const MailboxFile& mailbox, const FileIdentity& loaded, std::uintmax_t newSize,
                const FileCalls& calls = systemFileCalls(), Heartbeat& heartbeat = noHeartbeat());

    void write(std::string_view piece); ///< a line's bytes, or the next piece of them
    void endLine();                     ///< CR LF

    std::uintmax_t size() const { return written_ + used_; } ///< of the new content so far
    std::int64_t lines() const { return lines_; }            ///< ended so far

    /// Gives the new content this modification time (nanoseconds since 1970) instead of the time
    /// of its writing; it is set before the content is synced, so that both reach the disk together.
    void dateAt(std::int64_t modifiedNs) { modifiedNs_ = modifiedNs; }

    /// Closes the loaded mailbox, as Windows replaces no file that is still open, and puts the new
    /// content in its place. Throws cannotCreate or streamWriteError; the mailbox is unchanged
    /// then, unless the error says where its old and new contents are kept. beforeReplacing runs
    /// when the content is on disk, just before the mailbox's identity is compared with the
    /// loaded one and the replacement, and may refuse it by throwing.
    void commit(InputFile& loaded, const std::function<void()>& beforeReplacing);

private:
    void flushBuffer();
    void fail(Error error);

    MailboxFile mailbox_;
    FileIdentity loaded_;
    const FileCalls& calls_; ///< the caller's, which outlive the rewrite
    Heartbeat& heartbeat_;
    std::optional<Error> failure_;
    std::unique_ptr<TemporaryFile> temporary_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    std::uintmax_t written_ = 0; ///< bytes handed to the temporary file
    std::int64_t lines_ = 0;     ///< lines ended
    std::optional<std::int64_t> modifiedNs_;
};

/// Whether the mailbox's file system has newSize bytes free; true where that cannot be learned,
/// as the rewrite then meets the cause itself.
bool hasRoomFor(const MailboxFile& mailbox, std::uintmax_t newSize);

} // namespace mailbox
