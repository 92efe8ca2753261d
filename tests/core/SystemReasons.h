// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/base/Errors.h"

#include <string>

#ifdef _WIN32
#include "mailbox/base/WindowsApi.h"
#else
#include <cerrno>
#endif

/// The system's error codes that the tests expect, with the platform's own reason texts.
namespace reasons {

#ifdef _WIN32
inline constexpr int kMissingFile = ERROR_FILE_NOT_FOUND;
/// A directory opened as a file is refused without naming why.
inline constexpr int kDirectory = ERROR_ACCESS_DENIED;
inline constexpr int kAccessDenied = ERROR_ACCESS_DENIED;
#else
inline constexpr int kMissingFile = ENOENT;
inline constexpr int kDirectory = EISDIR;
inline constexpr int kAccessDenied = EACCES;
#endif

inline std::string missingFile()
{
    return mailbox::systemReason(kMissingFile);
}

inline std::string directory()
{
    return mailbox::systemReason(kDirectory);
}

} // namespace reasons
