// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/base/MailboxFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace mailbox {

/// The system calls that a platform's rewrite makes through a seam, so that a test can pass a
/// set that fails: the Windows set is in WindowsFileCalls.h; the POSIX rewrite has none.
struct FileCalls;
const FileCalls& systemFileCalls(); ///< the system's own

/// A new file in a mailbox's directory that can take the mailbox's place. Its name begins
/// with "." and holds ".quillmere-", so that a file left by a crash is recognisably ours and
/// mail clients, which skip hidden files, never take it for a mailbox.
class TemporaryFile {
public:
    /// Creates the file in the mailbox's folder with its resolved file's owner, group, permission
    /// bits and ACL, or throws cannotCreate naming the mailbox as given; on POSIX, with its file
    /// capabilities and the other extended attributes that the process may set, and where the
    /// folder refuses the file, the error names the file there. On Windows the file is created
    /// with calls.createFile.
    TemporaryFile(const MailboxFile& mailbox, const FileCalls& calls);
    ~TemporaryFile(); ///< removes the file unless it has replaced the target
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    /// Writes all bytes; false when the system took fewer or failed.
    bool write(const char* bytes, std::size_t size);
    /// Sets the file's modification time to modifiedNs (nanoseconds since 1970, as FileIdentity
    /// holds times); nothing is written after it.
    void setModified(std::int64_t modifiedNs);
    /// Puts the content on disk; nothing is written after it. On POSIX it first gives the file
    /// again what its writes cleared (set-user-ID and set-group-ID bits, file capabilities) and
    /// checks that owner, group, mode and capabilities are still the mailbox's. Throws cannotCreate.
    void finish();
    /// Renames the file over the target and puts the rename on disk. On failure the target keeps
    /// its old content, or the error gives the full path of each content. Throws cannotCreate.
    void replaceTarget(const FileCalls& calls);

private:
    std::filesystem::path target_;  ///< the mailbox's resolved file
    std::filesystem::path folder_;  ///< the folder holding it, and the temporary file
    std::filesystem::path shownAs_; ///< the mailbox as given, for the error texts
    std::filesystem::path path_; ///< empty once renamed or removed
    std::intptr_t handle_ = -1;  ///< the open file: a descriptor, or a Windows handle
};

} // namespace mailbox
