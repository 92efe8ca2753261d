// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/rewrite/TemporaryFile.h"

#include "mailbox/base/Errors.h"
#include "mailbox/base/LongPath.h"
#include "mailbox/rewrite/WindowsFileCalls.h"
#include "mailbox/rewrite/WindowsRetry.h"

#include <algorithm>
#include <string>

namespace mailbox {

namespace {

/// The attributes a file can be given that the rewritten mailbox keeps; read-only is refused.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE;

int lastError()
{
    return static_cast<int>(::GetLastError());
}

/// The error of a replacement that failed for the reason. The new content's file is removed,
/// once others have let go of it, or else the error says where it is.
Error notReplaced(const FileCalls& calls, const std::filesystem::path& file, const std::filesystem::path& shownAs,
                  int reason)
{
    if (deleteWhileBusy(calls, longPath(file).c_str()))
        return cannotCreate(shownAs, systemReason(reason));
    return cannotCreate(shownAs, systemReason(reason) + "; the new content is kept in \"" + fullPathText(file) + "\"");
}

/// Removes the old content's file once the mailbox has the new content, or fails saying where it is.
void removeOldContent(const FileCalls& calls, const std::filesystem::path& backup, const std::filesystem::path& shownAs)
{
    if (deleteWhileBusy(calls, longPath(backup).c_str()))
        return;
    const int reason = lastError();
    throw cannotCreate(shownAs, systemReason(reason) +
                                    "; the mailbox has the new content and the old content is kept in \"" +
                                    fullPathText(backup) + "\"");
}

} // namespace

const FileCalls& systemFileCalls()
{
    static const FileCalls calls;
    return calls;
}

TemporaryFile::TemporaryFile(const MailboxFile& mailbox, const FileCalls& calls)
    : target_(mailbox.resolved), folder_(mailbox.folder), shownAs_(mailbox.given)
{
    // Replacing needs only the directory's permission: refuse a mailbox that may not be written,
    // as opening it for writing would.
    const DWORD attributes = ::GetFileAttributesW(longPath(target_).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        throw cannotCreate(shownAs_, systemReason(ERROR_ACCESS_DENIED));
    const std::wstring stem = L"." + target_.filename().wstring() + L".quillmere-";
    for (unsigned attempt = 0;; ++attempt) {
        const std::wstring suffix = std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                    std::to_wstring(::GetTickCount64()) + L"-" + std::to_wstring(attempt);
        const std::filesystem::path name = folder_ / (stem + suffix);
        // Shared with no one, and open for deleting, which keeps out every program that does not
        // share deleting itself, as scanners do not.
        const HANDLE file = calls.createFile(longPath(name).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            handle_ = reinterpret_cast<std::intptr_t>(file);
            path_ = name;
            return;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS || attempt == 100)
            throw cannotCreate(shownAs_, systemReason(lastError()));
    }
}

TemporaryFile::~TemporaryFile()
{
    if (handle_ == -1)
        return; // replaceTarget() has put the file in place, removed it, or told where it is
    // Deleted as it is closed, so that no other program can open it in between.
    const HANDLE file = asHandle(handle_);
    FILE_DISPOSITION_INFO disposition{TRUE};
    const bool deleted = ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    ::CloseHandle(file);
    if (!deleted)
        deleteWhileBusy(systemFileCalls(), longPath(path_).c_str());
}

bool TemporaryFile::write(const char* bytes, std::size_t size)
{
    while (size > 0) {
        const auto asked = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD wrote = 0;
        if (!::WriteFile(asHandle(handle_), bytes, asked, &wrote, nullptr) || wrote == 0)
            return false;
        bytes += wrote;
        size -= wrote;
    }
    return true;
}

void TemporaryFile::setModified(std::int64_t modifiedNs)
{
    // At worst the mail client reads the folder through its old summary, as it would without
    // this; the content is whole either way, so a failure here is no error.
    const FILETIME later = fileTimeOf(modifiedNs);
    ::SetFileTime(asHandle(handle_), nullptr, nullptr, &later);
}

void TemporaryFile::finish()
{
    // The file stays open until it replaces the mailbox: a scanner opens a file as soon as it is
    // closed, and would hold it through the checks that come before the replacement.
    if (!::FlushFileBuffers(asHandle(handle_)))
        throw cannotCreate(shownAs_, systemReason(lastError()));
}

void TemporaryFile::replaceTarget(const FileCalls& calls)
{
    // The file is hidden only until it takes the mailbox's place; then it has the mailbox's
    // attributes, which ReplaceFile does not carry over everywhere.
    const DWORD attributes = ::GetFileAttributesW(longPath(target_).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        throw cannotCreate(shownAs_, systemReason(lastError()));
    const DWORD kept = attributes & kKeptAttributes;
    if (!calls.setAttributes(longPath(path_).c_str(), kept == 0 ? FILE_ATTRIBUTE_NORMAL : kept))
        throw cannotCreate(shownAs_, systemReason(lastError()));

    // ReplaceFile opens the file again, and no handle of ours may share it. From here on every
    // failure removes the file by name or says where it is.
    const HANDLE file = asHandle(handle_);
    handle_ = -1;
    const std::filesystem::path replacement = std::move(path_);
    path_.clear();
    if (!::CloseHandle(file))
        throw notReplaced(calls, replacement, shownAs_, lastError());

    // ReplaceFile keeps the mailbox's security descriptor and creation time. With a backup
    // name, every failure but one leaves both files under their own names; without one, a
    // failed last rename would leave the new content under the temporary name only.
    const std::filesystem::path backup = replacement.native() + L".old";
    if (replaceWhileBusy(calls, longPath(target_).c_str(), longPath(replacement).c_str(), longPath(backup).c_str())) {
        removeOldContent(calls, backup, shownAs_);
        return;
    }
    const int reason = lastError();
    if (reason == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        // The old content is under the backup name and the mailbox's name is free. The failed
        // move (a program may hold the new content for a moment) is retried; should it keep
        // failing, the old content goes back.
        if (moveWhileBusy(calls, longPath(replacement).c_str(), longPath(target_).c_str())) {
            removeOldContent(calls, backup, shownAs_);
            return;
        }
        if (moveWhileBusy(calls, longPath(backup).c_str(), longPath(target_).c_str()))
            throw notReplaced(calls, replacement, shownAs_, reason);
        throw cannotCreate(shownAs_, systemReason(reason) + bothContentsKept(backup, replacement));
    }
    throw notReplaced(calls, replacement, shownAs_, reason);
}

} // namespace mailbox
