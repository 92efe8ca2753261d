// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mailbox/rewrite/WindowsFileCalls.h"

namespace mailbox {

/// How long a call is made again while another program holds its file: virus scanners, search
/// indexers and backup agents open each new file as soon as it is closed and hold it for a
/// moment, shared for reading and writing but not for deleting.
inline constexpr ULONGLONG kBusyTimeoutMs = 2000;

// Each retries its call while another program holds a file, after pauses growing from 1 ms,
// until kBusyTimeoutMs have passed; it returns the last call's result and last error.

/// ReplaceFileW with a backup name, so that each failure but one leaves both files where they were.
BOOL replaceWhileBusy(const FileCalls& calls, LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup);
/// MoveFileExW to a name that is free.
BOOL moveWhileBusy(const FileCalls& calls, LPCWSTR from, LPCWSTR to);
/// DeleteFileW; true also when the file has gone meanwhile.
BOOL deleteWhileBusy(const FileCalls& calls, LPCWSTR file);

} // namespace mailbox
