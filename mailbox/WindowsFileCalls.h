// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowsApi.h"

namespace mailbox {

/// The calls that put a rewritten mailbox in place on Windows, held as pointers so that tests
/// can make each of them fail the way the system documents.
struct WindowsFileCalls {
    decltype(&::SetFileAttributesW) setAttributes = &::SetFileAttributesW;
    decltype(&::ReplaceFileW) replaceFile = &::ReplaceFileW;
    decltype(&::MoveFileExW) moveFile = &::MoveFileExW;
    decltype(&::DeleteFileW) deleteFile = &::DeleteFileW;
};

/// The calls in use: the system's own unless a test has put others in.
WindowsFileCalls& windowsFileCalls();

} // namespace mailbox
