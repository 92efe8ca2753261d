// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace mailbox {

/// Which file a name leads to, as its file system tells it: the device and inode, on Windows
/// the volume's serial number and the file's index. Two names lead to the same file exactly
/// when their ids are equal, whatever their spelling, links, mounts or letter case.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileId&) const = default;
};

/// The id of the file or folder a path names now, every link followed; nothing where it names none.
std::optional<FileId> fileIdOf(const std::filesystem::path& path);

/// The mailbox a command works on, worked out once as the command starts, so that every part of
/// the command speaks of the same file and none resolves the name again.
struct MailboxFile {
    std::filesystem::path given;    ///< as the user named it, for the error texts
    std::filesystem::path resolved; ///< the file it names, every link followed; empty where it names none
    std::filesystem::path folder;   ///< the folder holding resolved, where the new content is written
    std::optional<FileId> id;       ///< resolved's
};

/// Never throws: where the name leads nowhere, resolved is empty and the command's first open
/// says why.
MailboxFile locateMailbox(const std::filesystem::path& given);

} // namespace mailbox
