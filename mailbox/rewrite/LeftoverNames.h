// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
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
/// The length of the longest of these names, in the file system's bytes. None may pass the
/// folder's limit: without its second name, the old content would have none left after a failed
/// directory sync.
std::size_t longestNameBeside(const std::filesystem::path& target);

/// Whether a file name beside the mailbox named base is a temporary name made from its pattern,
/// or that name's old-content name.
bool isLeftoverName(std::string_view name, std::string_view base);

} // namespace mailbox
