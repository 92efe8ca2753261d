// SPDX-License-Identifier: GPL-3.0-or-later
// Behaves as a virus scanner or a search indexer does, until its standard input ends: it watches
// a folder and opens a file there as soon as it can, shared for reading and writing but not for
// deleting, and holds it for a while.
//   scanner FOLDER MILLISECONDS           each file that appears in FOLDER or is written there
//   scanner FOLDER MILLISECONDS MAILBOX   the file MAILBOX of FOLDER, whenever another file appears
// Prints "watching" once it watches, then for each hold "held NAME", or in the second form
// "held MAILBOX beside NAME" when the file NAME that made it look was still there once it held
// MAILBOX. Exit status 2 when the folder cannot be watched.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <mutex>
#include <set>
#include <string>

namespace {

struct Settings {
    std::wstring folder;
    DWORD holdMs = 0;
    std::wstring mailbox; ///< empty: every new or written file is held
};

Settings settings;
std::mutex guard;
std::set<std::wstring> holding; ///< the names held or waited for now

void say(const std::wstring& line)
{
    const std::lock_guard<std::mutex> lock(guard);
    std::fputws((line + L"\n").c_str(), stdout);
    std::fflush(stdout);
}

/// Opens the file as soon as the program writing it lets others in; INVALID_HANDLE_VALUE when it
/// has gone.
HANDLE openWhenFree(const std::wstring& name)
{
    const std::wstring path = settings.folder + L"\\" + name;
    for (;;) {
        const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_SHARING_VIOLATION)
            return file;
    }
}

struct Hold {
    std::wstring held;
    std::wstring cause; ///< the file whose appearance made the scanner hold the mailbox
};

DWORD WINAPI holdFile(void* argument)
{
    const Hold* hold = static_cast<Hold*>(argument);
    const HANDLE file = openWhenFree(hold->held);
    if (file != INVALID_HANDLE_VALUE) {
        const bool beside =
            !hold->cause.empty() &&
            ::GetFileAttributesW((settings.folder + L"\\" + hold->cause).c_str()) != INVALID_FILE_ATTRIBUTES;
        say(L"held " + hold->held + (beside ? L" beside " + hold->cause : L""));
        ::Sleep(settings.holdMs);
        ::CloseHandle(file);
    }
    {
        const std::lock_guard<std::mutex> lock(guard);
        holding.erase(hold->held);
    }
    delete hold;
    return 0;
}

void startHold(Hold hold)
{
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (!holding.insert(hold.held).second)
            return;
    }
    const HANDLE thread = ::CreateThread(nullptr, 0, holdFile, new Hold(std::move(hold)), 0, nullptr);
    if (thread != nullptr)
        ::CloseHandle(thread);
}

void seen(DWORD action, const std::wstring& name)
{
    const bool appeared = action == FILE_ACTION_ADDED || action == FILE_ACTION_RENAMED_NEW_NAME;
    if (settings.mailbox.empty()) {
        if (appeared || action == FILE_ACTION_MODIFIED)
            startHold({name, {}});
    } else if (appeared && name != settings.mailbox) {
        startHold({settings.mailbox, name});
    }
}

struct Watch {
    HANDLE folder = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    alignas(DWORD) char changes[64 * 1024];

    bool arm()
    {
        ::ResetEvent(overlapped.hEvent);
        return ::ReadDirectoryChangesW(folder, changes, sizeof changes, FALSE,
                                       FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                           FILE_NOTIFY_CHANGE_SIZE,
                                       nullptr, &overlapped, nullptr) != 0;
    }
};

DWORD WINAPI watch(void* argument)
{
    Watch& watch = *static_cast<Watch*>(argument);
    for (;;) {
        DWORD size = 0;
        if (!::GetOverlappedResult(watch.folder, &watch.overlapped, &size, TRUE))
            return 1;
        for (DWORD offset = 0; size > 0;) {
            const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(watch.changes + offset);
            seen(change->Action, std::wstring(change->FileName, change->FileNameLength / sizeof(WCHAR)));
            if (change->NextEntryOffset == 0)
                break;
            offset += change->NextEntryOffset;
        }
        if (!watch.arm())
            return 1;
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3 && argc != 4)
        return 2;
    settings.folder = argv[1];
    settings.holdMs = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
    if (argc == 4)
        settings.mailbox = argv[3];

    static Watch watching;
    watching.folder = ::CreateFileW(settings.folder.c_str(), FILE_LIST_DIRECTORY,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    watching.overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (watching.folder == INVALID_HANDLE_VALUE || watching.overlapped.hEvent == nullptr || !watching.arm())
        return 2;
    const HANDLE watcher = ::CreateThread(nullptr, 0, watch, &watching, 0, nullptr);
    if (watcher == nullptr)
        return 2;
    say(L"watching");
    while (std::getchar() != EOF) {
    }
    // Ends the holds with the process.
    const std::lock_guard<std::mutex> lock(guard);
    std::fflush(stdout);
    ::ExitProcess(0);
}
