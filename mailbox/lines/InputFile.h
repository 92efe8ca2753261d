// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/base/MailboxFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace mailbox {

/// What tells one state of a file from another: a rewrite refuses to replace a mailbox
/// whose identity changed after it was read.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0; ///< since 1970
    std::int64_t changedNs = 0; ///< the inode's change time, which no program can set back; 0 where unknown

    bool operator==(const FileIdentity&) const = default;
};

/// A regular file opened for reading only: the mailbox's resolved file. Where the file opened is
/// not the one located (the name was given to another file in between, or led nowhere then),
/// nothing is read: it throws cannotOpen with kChangedMeanwhile, as when the mailbox changes
/// between two reads.
class InputFile {
public:
    explicit InputFile(const MailboxFile& mailbox); ///< throws cannotOpen naming mailbox.given
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    /// Reads up to capacity bytes; 0 at the end of the file. Throws streamReadError.
    std::size_t read(char* into, std::size_t capacity);
    void rewind();
    /// Before the destructor too: Windows replaces no file that is still open.
    void close();
    const FileIdentity& identity() const { return identity_; }
    const std::filesystem::path& name() const { return name_; } ///< as the user named it, for the error texts
    /// Whether the file was last changed before the clock's tick in which it was opened, so that
    /// any later change shows in its identity even where time stamps are as coarse as the tick.
    bool settled() const { return settled_; }

private:
    std::filesystem::path name_;
    std::intptr_t handle_ = -1; ///< a descriptor, or a Windows handle
    FileIdentity identity_;
    bool settled_ = false;
};

/// The identity of the file a path names now, following links; false when it cannot be read.
bool currentIdentity(const std::filesystem::path& path, FileIdentity& identity);

} // namespace mailbox
