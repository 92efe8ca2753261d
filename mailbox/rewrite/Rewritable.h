// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace mailbox {

/// Refuses, before anything is made or written, a mailbox that the rewrite could not replace, or
/// only by changing who owns it: a mount point, an append-only or immutable file or folder, a name
/// too long for the temporary file beside it, a file the process may not write, an owner or group
/// that the new file could not be given. target is the resolved file; the error names shownAs.
/// Throws cannotCreate. On Windows, ReplaceFileW keeps the mailbox's owner and security
/// descriptor itself, and only the read-only attribute refuses (TemporaryFile_windows.cpp).
void checkRewritable(const std::filesystem::path& target, const std::filesystem::path& shownAs);

} // namespace mailbox
