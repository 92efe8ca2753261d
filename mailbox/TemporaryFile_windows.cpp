// SPDX-License-Identifier: GPL-3.0-or-later
#include "TemporaryFile.h"

#include "Errors.h"
#include "WindowsFileCalls.h"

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

} // namespace

WindowsFileCalls& windowsFileCalls()
{
    static WindowsFileCalls calls;
    return calls;
}

TemporaryFile::TemporaryFile(const std::filesystem::path& target, const std::filesystem::path& shownAs)
    : target_(target), shownAs_(shownAs)
{
    // Replacing needs only the directory's permission: refuse a mailbox that may not be written,
    // as opening it for writing would.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        throw cannotCreate(shownAs_, systemReason(ERROR_ACCESS_DENIED));
    const std::wstring stem = L"." + target.filename().wstring() + L".quillmere-";
    for (unsigned attempt = 0;; ++attempt) {
        const std::wstring suffix = std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                    std::to_wstring(::GetTickCount64()) + L"-" + std::to_wstring(attempt);
        const std::filesystem::path name = target.parent_path() / (stem + suffix);
        const HANDLE file =
            ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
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
    if (handle_ != -1)
        ::CloseHandle(asHandle(handle_));
    if (!path_.empty())
        windowsFileCalls().deleteFile(path_.c_str());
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

void TemporaryFile::finish()
{
    const HANDLE file = asHandle(handle_);
    if (!::FlushFileBuffers(file))
        throw cannotCreate(shownAs_, systemReason(lastError()));
    handle_ = -1;
    if (!::CloseHandle(file))
        throw cannotCreate(shownAs_, systemReason(lastError()));
}

void TemporaryFile::replaceTarget()
{
    WindowsFileCalls& calls = windowsFileCalls();
    // The file is hidden only until it takes the mailbox's place; then it has the mailbox's
    // attributes, which ReplaceFile does not carry over everywhere.
    const DWORD attributes = ::GetFileAttributesW(target_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        throw cannotCreate(shownAs_, systemReason(lastError()));
    const DWORD kept = attributes & kKeptAttributes;
    if (!calls.setAttributes(path_.c_str(), kept == 0 ? FILE_ATTRIBUTE_NORMAL : kept))
        throw cannotCreate(shownAs_, systemReason(lastError()));

    // ReplaceFile keeps the mailbox's security descriptor and creation time. With a backup
    // name, every failure but one leaves both files under their own names; without one, a
    // failed last rename would leave the new content under the temporary name only.
    const std::filesystem::path backup = path_.native() + L".old";
    if (calls.replaceFile(target_.c_str(), path_.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                          nullptr)) {
        path_.clear();
        calls.deleteFile(backup.c_str());
        return;
    }
    const int reason = lastError();
    if (reason == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        // The old content has gone to the backup name and the mailbox's name is free: put the
        // old content back, or else the new.
        if (calls.moveFile(backup.c_str(), target_.c_str(), 0))
            throw cannotCreate(shownAs_, systemReason(reason));
        if (calls.moveFile(path_.c_str(), target_.c_str(), 0)) {
            path_.clear();
            calls.deleteFile(backup.c_str());
            return;
        }
        const std::string where = "; the old content is kept in \"" + fullPathText(backup) +
                                  "\" and the new content in \"" + fullPathText(path_) + "\"";
        path_.clear();
        throw cannotCreate(shownAs_, systemReason(reason) + where);
    }
    throw cannotCreate(shownAs_, systemReason(reason));
}

} // namespace mailbox
