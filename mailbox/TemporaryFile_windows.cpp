#include "TemporaryFile.h"

#include "Errors.h"
#include "WindowsApi.h"

#include <algorithm>
#include <string>

namespace mailbox {

namespace {

int lastError()
{
    return static_cast<int>(::GetLastError());
}

} // namespace

TemporaryFile::TemporaryFile(const std::filesystem::path& target, const std::filesystem::path& shownAs)
    : target_(target), shownAs_(shownAs)
{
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
        ::DeleteFileW(path_.c_str());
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
    // ReplaceFile keeps the target's attributes, security descriptor and creation time, and
    // leaves the target as it was when it fails.
    if (!::ReplaceFileW(target_.c_str(), path_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        throw cannotCreate(shownAs_, systemReason(lastError()));
    path_.clear();
}

} // namespace mailbox
