// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/lines/InputFile.h"

#include "mailbox/base/Errors.h"
#include "mailbox/base/LongPath.h"
#include "mailbox/base/WindowsApi.h"

#include <algorithm>

namespace mailbox {

namespace {

// Builds the identity from one handle query: the volume serial number as device, the 64-bit file
// index as inode, then the size and the last write time in nanoseconds.
FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    // Windows splits each 64-bit value into two DWORD halves; for example, high 1 and low 5 give
    // 0x100000005.
    const auto join = [](DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; };
    return FileIdentity{
        info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
        join(info.nFileSizeHigh, info.nFileSizeLow), nanosecondsOf(info.ftLastWriteTime)};
}

} // namespace

InputFile::InputFile(const MailboxFile& mailbox) : name_(mailbox.given)
{
    // A name that led nowhere is opened as given, so that the system says why.
    const std::filesystem::path& path = mailbox.resolved.empty() ? mailbox.given : mailbox.resolved;
    // Shared for reading only, so the file cannot be opened while another program writes it.
    const HANDLE file = ::CreateFileW(longPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw cannotOpen(name_, systemReason(static_cast<int>(::GetLastError())));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) {
        // The error code is taken before CloseHandle, which could overwrite it.
        const auto reason = static_cast<int>(::GetLastError());
        ::CloseHandle(file);
        throw cannotOpen(name_, systemReason(reason));
    }
    identity_ = identityOf(info);
    // The open handle must be the very file resolved earlier, with the same volume and index as
    // mailbox.id. Otherwise the name now leads to another file, and the open fails with
    // kChangedMeanwhile.
    if (FileId{identity_.device, identity_.inode} != mailbox.id) {
        ::CloseHandle(file);
        throw cannotOpen(name_, kChangedMeanwhile);
    }
    // Kept as an integer, where -1 means no open handle, as close() tests.
    handle_ = reinterpret_cast<std::intptr_t>(file);
}

InputFile::~InputFile()
{
    close();
}

void InputFile::close()
{
    // close() may run twice, once explicitly and once from the destructor: the first call sets -1,
    // so the handle is closed only once.
    if (handle_ != -1)
        ::CloseHandle(asHandle(handle_));
    handle_ = -1;
}

std::size_t InputFile::read(char* into, std::size_t capacity)
{
    DWORD got = 0;
    // ReadFile takes a DWORD count, so a request is capped at 1 GiB. Fewer bytes may come back,
    // and 0 means the end of the file.
    const auto asked = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
    if (!::ReadFile(asHandle(handle_), into, asked, &got, nullptr))
        throw streamReadError();
    return got;
}

void InputFile::rewind()
{
    // A zero LARGE_INTEGER from FILE_BEGIN puts the next read at byte 0.
    if (!::SetFilePointerEx(asHandle(handle_), LARGE_INTEGER{}, nullptr, FILE_BEGIN))
        throw streamReadError();
}

bool currentIdentity(const std::filesystem::path& path, FileIdentity& identity)
{
    // Access 0 with every share mode asks only for metadata, so other programs holding the file
    // open do not make it fail; backup semantics let folders open too.
    const HANDLE file = ::CreateFileW(longPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // On failure the identity argument is left as it was.
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    if (known)
        identity = identityOf(info);
    return known;
}

} // namespace mailbox
