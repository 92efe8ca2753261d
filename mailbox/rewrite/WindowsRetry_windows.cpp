// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/rewrite/WindowsRetry.h"

#include <algorithm>

namespace mailbox {

namespace {

constexpr ULONGLONG kLongestPauseMs = 128;

/// The errors a call meets while another program holds a file it needs, and that go when the
/// program lets go. ReplaceFileW tells a held file by its own two codes; with a backup name both
/// leave the two files under their own names, so a later try starts from where the first did.
bool isBusyError(DWORD error)
{
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_ACCESS_DENIED:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
        return true;
    default:
        return false;
    }
}

template <class Call> BOOL retryWhileBusy(const FileCalls& calls, Call call)
{
    BOOL done = call();
    if (done)
        return done;
    DWORD error = ::GetLastError();
    const ULONGLONG start = calls.milliseconds();
    for (ULONGLONG pause = 1; isBusyError(error); pause = std::min(2 * pause, kLongestPauseMs)) {
        const ULONGLONG waited = calls.milliseconds() - start;
        if (waited >= kBusyTimeoutMs)
            break;
        calls.pause(static_cast<DWORD>(std::min(pause, kBusyTimeoutMs - waited)));
        done = call();
        if (done)
            return done;
        error = ::GetLastError();
    }
    ::SetLastError(error);
    return done;
}

} // namespace

BOOL replaceWhileBusy(const FileCalls& calls, LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup)
{
    return retryWhileBusy(calls, [&] {
        return calls.replaceFile(replaced, replacement, backup, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    });
}

BOOL moveWhileBusy(const FileCalls& calls, LPCWSTR from, LPCWSTR to)
{
    return retryWhileBusy(calls, [&] { return calls.moveFile(from, to, 0); });
}

BOOL deleteWhileBusy(const FileCalls& calls, LPCWSTR file)
{
    if (retryWhileBusy(calls, [&] { return calls.deleteFile(file); }))
        return TRUE;
    return ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

} // namespace mailbox
