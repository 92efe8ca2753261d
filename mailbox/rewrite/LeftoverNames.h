// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string_view>

namespace mailbox {

// The names the POSIX rewrite gives its files beside the mailbox, and which of them a later
// rewrite may tidy away.

/// mkstemp's pattern for the new content: ".<mailbox's name>.quillmere-XXXXXX".
std::filesystem::path temporaryPattern(const std::filesystem::path& target);
/// The old content's second name while the new content takes the mailbox's.
std::filesystem::path oldContentName(const std::filesystem::path& temporary);
/// The old content's name once an error has named it; never tidied away.
std::filesystem::path keptName(const std::filesystem::path& temporary);

/// Whether a file name beside the mailbox named base is a temporary name made from its pattern,
/// or that name's old-content name.
bool isLeftoverName(std::string_view name, std::string_view base);

} // namespace mailbox
