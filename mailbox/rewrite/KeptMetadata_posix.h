// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace mailbox {

/// Gives the new file open as fd exactly the owner, group, permission bits and access ACL of the
/// target, and whatever other extended attributes of it the process may set; an ACL the new file
/// inherited from its folder goes. Throws cannotCreate naming shownAs where any of the four
/// cannot be kept. Nothing is changed that already is as it should be, so a file system without
/// owners or ACLs is no reason to fail while the new file matches the old one.
void keepMetadata(int fd, const std::filesystem::path& target, const std::filesystem::path& shownAs);

} // namespace mailbox
