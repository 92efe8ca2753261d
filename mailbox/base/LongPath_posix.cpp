// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/base/LongPath.h"

namespace mailbox {

// Elsewhere no path needs another form, so each of these functions passes its arguments straight
// to the standard library.
std::filesystem::path longPath(const std::filesystem::path& path)
{
    return path;
}

std::filesystem::file_status fileStatus(const std::filesystem::path& path, std::error_code& error)
{
    // status follows symbolic links, as the Windows version does.
    return std::filesystem::status(path, error);
}

std::filesystem::path canonicalPath(const std::filesystem::path& path, std::error_code& error)
{
    // Fails, with error set and an empty path, where the file does not exist.
    return std::filesystem::canonical(path, error);
}

std::filesystem::space_info fileSystemSpace(const std::filesystem::path& folder, std::error_code& error)
{
    return std::filesystem::space(folder, error);
}

} // namespace mailbox
