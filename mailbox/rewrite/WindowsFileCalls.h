// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/base/WindowsApi.h"

namespace mailbox {

/// The calls that put a rewritten mailbox in place on Windows, and the clock their retries go
/// by, held as pointers so that a test can pass a set that fails the way the system documents.
struct FileCalls {
    decltype(&::CreateFileW) createFile = &::CreateFileW; ///< the temporary file's
    decltype(&::SetFileAttributesW) setAttributes = &::SetFileAttributesW;
    decltype(&::ReplaceFileW) replaceFile = &::ReplaceFileW;
    decltype(&::MoveFileExW) moveFile = &::MoveFileExW;
    decltype(&::DeleteFileW) deleteFile = &::DeleteFileW;
    decltype(&::GetTickCount64) milliseconds = &::GetTickCount64;
    decltype(&::Sleep) pause = &::Sleep;
};

} // namespace mailbox
