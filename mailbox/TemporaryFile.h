// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace mailbox {

/// A new file in a mailbox's directory that can take the mailbox's place. Its name begins
/// with "." and holds ".quillmere-", so that a file left by a crash is recognisably ours and
/// mail clients, which skip hidden files, never take it for a mailbox.
class TemporaryFile {
public:
    /// Creates the file with the target's permission bits, owner, group and extended attributes
    /// where the process may set them. Throws cannotCreate naming shownAs.
    TemporaryFile(const std::filesystem::path& target, const std::filesystem::path& shownAs);
    ~TemporaryFile(); ///< removes the file unless it has replaced the target
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    /// Writes all bytes; false when the system took fewer or failed.
    bool write(const char* bytes, std::size_t size);
    /// Puts the content on disk and closes the file. Throws cannotCreate.
    void finish();
    /// Renames the file over the target and puts the rename on disk; on failure the target
    /// keeps its old content, or, where the old content cannot get the target's name back, the
    /// error says where each content is, with full paths. Throws cannotCreate.
    void replaceTarget();

private:
    std::filesystem::path target_;
    std::filesystem::path shownAs_;
    std::filesystem::path path_; ///< empty once renamed or removed
    std::intptr_t handle_ = -1;  ///< the open file: a descriptor, or a Windows handle
};

} // namespace mailbox
