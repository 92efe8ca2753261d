// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeFileCallsWindows.h"

#include "TempDir.h"
#include "mailbox/lines/InputFile.h"
#include "mailbox/rewrite/SafeRewrite.h"

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// State shared by every fake call. inject() resets all of it, so each test must call inject first
// to start from a known state.
Injected injected;
ULONGLONG now = 0;
ULONGLONG holdStart = 0; ///< kForever while the hold has not started
std::vector<DWORD> pauses;
int replaces = 0;
std::vector<NamedCall> named;

// Records the call with only its non-null names, so a ReplaceFileW without a backup name shows two
// paths.
void note(const char* function, std::initializer_list<LPCWSTR> files)
{
    NamedCall call{function, {}};
    for (LPCWSTR file : files) {
        if (file != nullptr)
            call.paths.emplace_back(file);
    }
    named.push_back(std::move(call));
}

// Sorts a file by its name: a ".old" suffix is the backup, a name with the temporary marker is the
// new content, and any other name is the mailbox.
HeldFile kindOf(LPCWSTR file)
{
    const std::wstring_view name(file);
    if (name.ends_with(L".old"))
        return kOldContent;
    return name.find(L".quillmere-") != std::wstring_view::npos ? kNewContent : kMailbox;
}

/// Whether another program holds one of the files, and if so makes the call's error.
bool held(std::initializer_list<LPCWSTR> files)
{
    // The hold lasts heldForMs from holdStart on the fake clock. While holdStart is kForever, now
    // is always below it, so nothing is held. For example, with heldForMs 500 and a start at 0, a
    // call made after pauses adding up to 500 succeeds.
    if (now < holdStart || now - holdStart >= injected.heldForMs)
        return false;
    for (LPCWSTR file : files) {
        if (file != nullptr && (injected.heldFiles & kindOf(file)) != 0) {
            ::SetLastError(injected.heldError);
            return true;
        }
    }
    return false;
}

HANDLE WINAPI fakeCreate(LPCWSTR file, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                         DWORD flags, HANDLE model)
{
    // Creation is only recorded and never fails.
    note("CreateFileW", {file});
    return ::CreateFileW(file, access, sharing, security, disposition, flags, model);
}

BOOL WINAPI fakeSetAttributes(LPCWSTR file, DWORD attributes)
{
    note("SetFileAttributesW", {file});
    if (injected.attributesError == 0)
        return ::SetFileAttributesW(file, attributes);
    ::SetLastError(injected.attributesError);
    return FALSE;
}

BOOL WINAPI fakeReplace(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                        LPVOID reserved)
{
    note("ReplaceFileW", {replaced, replacement, backup});
    ++replaces;
    // A hold comes before replaceError, and a held call returns without starting a new hold.
    if (held({replaced, replacement}))
        return FALSE;
    switch (injected.replaceError) {
    case 0:
        return ::ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
        // With a backup name both files keep their names; without one the replaced file is gone.
        if (backup == nullptr)
            ::DeleteFileW(replaced);
        break;
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
        // The replaced file is under the backup name, or some other name without one.
        ::MoveFileExW(replaced, backup != nullptr ? backup : (std::wstring(replaced) + L"~RF0001.TMP").c_str(), 0);
        break;
    default: // ERROR_UNABLE_TO_REMOVE_REPLACED and every other error change nothing
        break;
    }
    // From here the hold's window counts from the failed replace, so the retries that follow see
    // the files held.
    if (injected.heldAfterReplace)
        holdStart = now;
    ::SetLastError(injected.replaceError);
    return FALSE;
}

BOOL WINAPI fakeMove(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    note("MoveFileExW", {from, to});
    if (held({from, to}))
        return FALSE;
    // A value of 1 refuses only moves of the temporary file and lets moves of the mailbox or the
    // backup through.
    if (injected.failingMoves >= 2 || (injected.failingMoves == 1 && kindOf(from) == kNewContent)) {
        // A refusal that no waiting mends.
        ::SetLastError(ERROR_NOT_SAME_DEVICE);
        return FALSE;
    }
    return ::MoveFileExW(from, to, flags);
}

BOOL WINAPI fakeDelete(LPCWSTR file)
{
    note("DeleteFileW", {file});
    return held({file}) ? FALSE : ::DeleteFileW(file);
}

ULONGLONG WINAPI fakeMilliseconds()
{
    return now;
}

// The clock moves only here, so held() sees time pass only through the rewrite's own pauses.
void WINAPI fakePause(DWORD milliseconds)
{
    pauses.push_back(milliseconds);
    now += milliseconds;
}

} // namespace

void inject(const Injected& failure)
{
    injected = failure;
    now = 0;
    // With heldAfterReplace the hold waits at kForever until fakeReplace starts it. Otherwise it
    // runs from time 0.
    holdStart = failure.heldAfterReplace ? kForever : 0;
    pauses.clear();
    replaces = 0;
    named.clear();
}

mailbox::FileCalls fakeCalls()
{
    mailbox::FileCalls calls;
    calls.createFile = fakeCreate;
    calls.setAttributes = fakeSetAttributes;
    calls.replaceFile = fakeReplace;
    calls.moveFile = fakeMove;
    calls.deleteFile = fakeDelete;
    calls.milliseconds = fakeMilliseconds;
    calls.pause = fakePause;
    return calls;
}

const std::vector<DWORD>& pausesMade()
{
    return pauses;
}

int replaceCalls()
{
    return replaces;
}

const std::vector<NamedCall>& namedCalls()
{
    return named;
}

// Feeds the file back line by line without the LF, and endLine adds each ending. A last line
// without an LF is cut by substr's clamp and gets an ending too, while content that ends in LF
// adds no empty line.
void rewriteWith(const std::filesystem::path& file, const mailbox::FileCalls& calls)
{
    const std::string content = readBytes(file);
    const mailbox::MailboxFile mailbox = mailbox::locateMailbox(file);
    mailbox::InputFile loaded(mailbox);
    mailbox::SafeRewrite rewrite(mailbox, loaded.identity(), 2 * content.size(), calls);
    for (std::size_t start = 0; start < content.size();) {
        const std::size_t end = content.find('\n', start);
        rewrite.write(std::string_view(content).substr(start, end - start));
        rewrite.endLine();
        start = end == std::string::npos ? content.size() : end + 1;
    }
    // The callback given to the commit does nothing here.
    rewrite.commit(loaded, [] {});
}
