// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/base/LongPath.h"

#include "mailbox/base/WindowsApi.h"

#include <string>
#include <string_view>

namespace mailbox {

namespace {

constexpr std::wstring_view kExtended = L"\\\\?\\";
constexpr std::wstring_view kDevice = L"\\\\.\\";
constexpr std::wstring_view kUnc = L"\\\\";

/// What the system makes of a path in the ordinary form before it opens anything: absolute,
/// with "\" for "/", without "." and "..", and without a name's trailing dots and spaces.
std::wstring fullPathOf(const std::wstring& path)
{
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0)
            return path; // the file call meets the cause itself
        const bool fits = length < full.size();
        full.resize(length);
        if (fits)
            return full;
    }
}

/// The path of the file that the path leads to, every link and junction followed, in the
/// ordinary form; empty where the system cannot say.
std::wstring finalPathOf(const std::filesystem::path& path)
{
    // No access asked and every sharing allowed, so that a file another program holds still
    // answers; backup semantics open folders too.
    const HANDLE file = ::CreateFileW(longPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        const bool fits = length < final.size();
        final.resize(length);
        if (length == 0 || fits)
            break;
    }
    ::CloseHandle(file);
    constexpr std::wstring_view kExtendedUnc = L"\\\\?\\UNC\\";
    if (final.starts_with(kExtendedUnc))
        return std::wstring(kUnc) + final.substr(kExtendedUnc.size());
    if (final.starts_with(kExtended))
        return final.substr(kExtended.size());
    return final;
}

} // namespace

std::filesystem::path longPath(const std::filesystem::path& path)
{
    if (path.empty() || path.native().starts_with(kExtended))
        return path;
    const std::wstring full = fullPathOf(path.native());
    if (full.starts_with(kExtended) || full.starts_with(kDevice))
        return full; // a device such as NUL, which has no longer form
    if (full.starts_with(kUnc))
        return std::wstring(kExtended) + L"UNC\\" + full.substr(kUnc.size());
    return std::wstring(kExtended) + full;
}

std::filesystem::file_status fileStatus(const std::filesystem::path& path, std::error_code& error)
{
    error.clear();
    const DWORD attributes = ::GetFileAttributesW(longPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD reason = ::GetLastError();
        error.assign(static_cast<int>(reason), std::system_category());
        const bool missing = reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND;
        return std::filesystem::file_status(missing ? std::filesystem::file_type::not_found
                                                    : std::filesystem::file_type::none);
    }
    return std::filesystem::file_status((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                                            ? std::filesystem::file_type::directory
                                            : std::filesystem::file_type::regular);
}

std::filesystem::path canonicalPath(const std::filesystem::path& path, std::error_code& error)
{
    const bool extended = path.native().starts_with(kExtended); // absolute() would spoil it
    std::filesystem::path full = extended ? path : std::filesystem::absolute(path.lexically_normal(), error);
    if (error)
        return {};
    if (!std::filesystem::exists(fileStatus(full, error)))
        return {};
    // The name the file system gives the file itself, every symbolic link and junction followed.
    if (std::wstring final = finalPathOf(full); !final.empty())
        return final;
    if (!full.has_filename() && full.has_relative_path())
        full = full.parent_path(); // a trailing separator
    return full;
}

std::filesystem::space_info fileSystemSpace(const std::filesystem::path& folder, std::error_code& error)
{
    constexpr auto kUnknown = static_cast<std::uintmax_t>(-1);
    if (folder.empty()) {
        error = std::make_error_code(std::errc::invalid_argument); // not the current drive's
        return {kUnknown, kUnknown, kUnknown};
    }
    std::wstring directory = longPath(folder).native();
    if (!directory.ends_with(L'\\'))
        directory += L'\\'; // as a UNC folder must end
    ULARGE_INTEGER available{}, total{}, free{};
    if (!::GetDiskFreeSpaceExW(directory.c_str(), &available, &total, &free)) {
        error.assign(static_cast<int>(::GetLastError()), std::system_category());
        return {kUnknown, kUnknown, kUnknown};
    }
    error.clear();
    return {total.QuadPart, free.QuadPart, available.QuadPart};
}

} // namespace mailbox
