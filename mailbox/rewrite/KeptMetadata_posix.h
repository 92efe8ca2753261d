// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace mailbox {

/// Gives the new file open as fd exactly the owner, group, permission bits, access ACL and file
/// capabilities of the target, and whatever other extended attributes of it the process may set;
/// an ACL the new file inherited from its folder goes. Throws cannotCreate naming shownAs where
/// any of the five cannot be kept. Nothing is changed that already is as it should be, so a file
/// system without owners or ACLs is no reason to fail while the new file matches the old one.
/// The writes that follow take the set-id bits and capabilities away again: set here, they are
/// found unkeepable before the first byte is written.
void keepMetadata(int fd, const std::filesystem::path& target, const std::filesystem::path& shownAs);

/// After the last write: gives the new file again the set-user-ID and set-group-ID bits, which
/// the kernel clears at a write by a process without CAP_FSETID, and the file capabilities, which
/// it clears at every write; then checks that owner, group, bits and capabilities are the
/// target's. Throws cannotCreate naming shownAs where they are not.
void keepAfterWriting(int fd, const std::filesystem::path& target, const std::filesystem::path& shownAs);

} // namespace mailbox
