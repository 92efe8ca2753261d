// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <system_error>

namespace mailbox {

// Windows holds the path of a file call to 260 characters unless it is in the extended-length
// form (\\?\), which the system takes literally: no "/" for "\", no "." or "..", nothing relative.
// Every file call of the core takes its path from here; the error texts keep the path as the
// user gave it. Elsewhere a path is taken as it stands.

/// The path as a file call takes it at any length: on Windows absolute and normalised as the
/// system normalises a path in the ordinary form, then \\?\C:\... for a drive path and
/// \\?\UNC\server\share\... for a UNC path; a path in the extended form already is kept.
std::filesystem::path longPath(const std::filesystem::path& path);

// std::filesystem::status, canonical and space at any length. On Windows the standard library's
// take no path in the extended form (its absolute() reads \\?\C:\ as a folder of the current
// drive), and its status and canonical go through the C runtime's stat, which holds 260
// characters and takes the "?" for a wildcard.

/// The file's type, as std::filesystem::status gives it; error set where it is not known.
std::filesystem::file_status fileStatus(const std::filesystem::path& path, std::error_code& error);
/// The file's absolute, normalised path, as std::filesystem::canonical gives it on the platform
/// (every symbolic link and junction followed); empty, with error set, where the file does not exist.
std::filesystem::path canonicalPath(const std::filesystem::path& path, std::error_code& error);
/// The room on the folder's file system, as std::filesystem::space gives it.
std::filesystem::space_info fileSystemSpace(const std::filesystem::path& folder, std::error_code& error);

} // namespace mailbox
